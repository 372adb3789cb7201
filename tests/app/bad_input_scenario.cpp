// Bad input through the real binary, one row per case: a saved value of the wrong kind, out of
// range or unreadable; a content file missing, not JSON or with a wrong field; a misused script
// line; a misused option. Each row says what must be said (a line naming the key, file and
// field or option) and how the run ends (the default used and exit 0, or a refusal and its exit
// code). Every row also checks that nothing else is lost: the other saved keys hold exactly what
// was planted, and no run crashes or trips a sanitizer.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_fleetforge.h"
#include "tests/support/temp_dir.h"

namespace ff {
namespace {

namespace fs = std::filesystem;

// A returning player's save, as SQL literals (integers bare, texts quoted): every key the game
// reads, each holding a value the game itself writes. QuitDate is five minutes before --now in
// the invariant locale, so no return reward changes anything.
const std::vector<std::pair<std::string, std::string>> kOrdinarySave = {
    {"FirstPlay", "1"},
    {"Gem", "35"},
    {"Money", "'123456'"},
    {"TopLv", "4"},
    {"BuyCount", "'3,2,1,0,0,0,0,0,0,0,0,0,0,0,'"},
    {"MergeBag", "'1,2,0,3,0,0,0,0,4,0,0,0,'"},
    {"QuitDate", "'12/20/2026 09:55:00'"},
    {"PlayerShip", "3"},
    {"GameLv", "2"},
    {"RushPlayTime", "5"},
    {"Cheap", "2"},
    {"TopRow", "41"},
};
// Passed to the binary as --now, so a run does not depend on the machine's clock. It is tied to
// QuitDate in kOrdinarySave (09:55 against 10:00 on the same day); move one and the other has to
// move with it.
constexpr const char* kNow = "2026-12-20T10:00:00";
// Up to the merge screen and out, before the first payout of the bag.
constexpr const char* kPlay = "until MergeUI 4\nquit\n";

// Compared as plain integers with the process's exit code. A content fault has two codes: Refused
// (1) from a normal run, and ContentRefused (5) from the second run with --check-content, which is
// why no row carries ContentRefused itself.
enum class Exit { Played = 0, Refused = 1, BadOption = 2, ScriptFailed = 3, ContentRefused = 5 };

// One test case. A Row with only its name set is a plain run that should succeed; Save, Content,
// Script and Option each fill in just the fields their kind of fault needs. The test and RowName
// tell the kinds apart by a non-empty file, a non-empty key, or else the exit code, so a row
// should plant one kind of fault only.
struct Row {
  // Has no default, so whoever builds a Row must set it before RowName or PrintTo reads it.
  const char* name;
  // The save: this key planted with this SQL literal (over the ordinary save); empty for none.
  std::string key, value;
  // A content file: replaced text `from` by `to`; from empty: the whole file is `to`; to
  // absent: the file is removed.
  std::string file, from;
  // Absent and empty mean different things. Absent removes the file; an empty text writes a
  // zero-byte file when `from` is empty, and cuts the matched snippet out when it is not.
  std::optional<std::string> to;
  std::string script = kPlay;
  // Put at the very end of the command line, after the options each run gets. That is what lets
  // {"--seed"} alone stand for a missing value: nothing follows it that could be taken as one.
  std::vector<std::string> args;
  // A substring of stderr naming what is wrong; empty: nothing in particular (the baseline).
  std::string says;
  // Stays Played for saved values: a bad save must be reported but must not keep the player out of
  // the game.
  Exit exit = Exit::Played;
  // The planted key's value after the run (an SQL literal); empty: not checked (it may change).
  std::string after;
};

// Leaves `exit` at Played and `script` at kPlay, so the run goes through to a normal quit and
// `after` can be compared with what was written back. `says` may be empty when the value is
// acceptable and no message is expected.
Row Save(const char* name, std::string key, std::string value, std::string says, std::string after) {
  Row r;
  r.name = name;
  r.key = std::move(key);
  r.value = std::move(value);
  r.says = std::move(says);
  r.after = std::move(after);
  return r;
}
// `from` must match the shipped content file byte for byte, or the test stops with an assertion.
// The expected exit is that of the normal run; the --check-content run has its own code in the
// test.
Row Content(const char* name, std::string file, std::string from, std::optional<std::string> to, std::string says) {
  Row r;
  r.name = name;
  r.file = std::move(file);
  r.from = std::move(from);
  r.to = std::move(to);
  r.says = std::move(says);
  r.exit = Exit::Refused;
  return r;
}
Row Script(const char* name, std::string script, std::string says) {
  Row r;
  r.name = name;
  r.script = std::move(script);
  r.says = std::move(says);
  r.exit = Exit::ScriptFailed;
  return r;
}
Row Option(const char* name, std::vector<std::string> args, std::string says) {
  Row r;
  r.name = name;
  r.args = std::move(args);
  r.says = std::move(says);
  r.exit = Exit::BadOption;
  return r;
}

// The common tail of the message for a number found where a text is wanted; the rows put the key's
// name in front. It stands above the suite's instantiation, so it is already constructed whenever
// Rows() is called.
const std::string kWrongKindText = "holds an integer, read as a text";

// Builds the whole table for the suite's instantiation. Names may repeat between content files,
// since RowName puts the file in front (levels_WrongType, bags_WrongType), but within one file or
// one kind they must differ, because gtest rejects duplicate parameter names.
std::vector<Row> Rows() {
  std::vector<Row> rows;
  auto add = [&](Row r) { rows.push_back(std::move(r)); };
  // No key, file or message, so what remains is the exit code, the sanitizer checks and the
  // comparison of the planted keys. If this row fails, the ordinary save itself does not survive a
  // run, and failures in other rows say little about their own fault.
  Row baseline;
  baseline.name = "OrdinarySaveKeepsEveryValue";
  add(baseline);

  // Saved values. A number saved as its text (or Money as a number) is read as that number;
  // any other value of the wrong kind, or out of range, gives the key's default, saved back at
  // the quit.
  add(Save("GemAsText", "Gem", "'35'", "Gem: saved as the text \"35\"; read as 35", "35"));
  add(Save("GemAsWord", "Gem", "'lots'", "Gem: saved value \"lots\" is a text, not a whole number; using 0", "0"));
  add(Save("GemNegative", "Gem", "-5", "Gem: saved value -5 is outside 0..1000000000; using 0", "0"));
  // A number that is readable but too large ends at the top of the range: 2147483647 comes back as
  // 1000000000, while -5 in the row above comes back as 0.
  add(Save("GemHuge", "Gem", "2147483647", "Gem: saved value 2147483647 is outside 0..1000000000", "1000000000"));
  // This value does not fit in 32 bits, so it is handled like a value of the wrong kind: the
  // result is 0, not the upper bound that GemHuge gets.
  add(Save("GemBeyond32Bits", "Gem", "99999999999", "key \"Gem\" holds 99999999999, beyond 32 bits", "0"));
  add(Save("GemBinary", "Gem", "X'00FF10'", "key \"Gem\" holds neither an integer nor a text", "0"));
  add(Save("GemFraction", "Gem", "3.5", "key \"Gem\" holds neither an integer nor a text", "0"));
  // Money is kept as a text, so the expected value carries quotes: '500', not 500. The comparison
  // therefore checks the stored kind as well as the amount.
  add(Save("MoneyAsInteger", "Money", "500", "Money: saved as the number 500 rather than its text", "'500'"));
  add(Save("MoneyWord", "Money", "'lots'", "Money: saved value \"lots\" is not a number", "'0'"));
  add(Save("MoneyEmpty", "Money", "''", "Money: saved value \"\" is not a number", "'0'"));
  add(Save("MoneyNegative", "Money", "'-5'", "Money: saved value -5 is outside 0..", "'0'"));
  // The largest signed 64-bit number. It can still be read, so it is cut to the upper bound;
  // MoneyBeyond64Bits, with twenty digits, cannot be read as a number at all and gives '0'.
  add(Save("MoneyHuge", "Money", "'9223372036854775807'", "Money: saved value 9223372036854775807 is outside",
           "'1000000000000000000'"));
  add(Save("MoneyBeyond64Bits", "Money", "'99999999999999999999'", "Money: saved value \"99999999999999999999\"",
           "'0'"));
  add(Save("MoneyBinary", "Money", "X'31320033'", "key \"Money\" holds neither an integer nor a text", "'0'"));
  add(Save("TopLvAsText", "TopLv", "'4'", "TopLv: saved as the text \"4\"; read as 4", "4"));
  // The range ends at 13 because the 14 levels are counted from 0 here. Both ends are covered: 99
  // comes back as 13, and -1 in the next row as 0.
  add(Save("TopLvAboveTable", "TopLv", "99", "TopLv: saved value 99 is outside 0..13", "13"));
  add(Save("TopLvNegative", "TopLv", "-1", "TopLv: saved value -1 is outside 0..13", "0"));
  // The empty last argument means the value after the run is not compared; for this key the row
  // checks the message, the exit code and the other keys.
  add(Save("BuyCountAsInteger", "BuyCount", "3", "key \"BuyCount\" " + kWrongKindText, ""));
  add(Save("BuyCountWords", "BuyCount", "'a,2,1,'", "BuyCount: count 1 (\"a\") is not a purchase count", ""));
  add(Save("BuyCountShort", "BuyCount", "'3,2,'", "BuyCount: 2 counts saved for 14 levels", ""));
  add(Save("BuyCountNegative", "BuyCount", "'-3,2,1,'", "BuyCount: count 1 (\"-3\") is not a purchase count", ""));
  add(Save("BuyCountHuge", "BuyCount", "'2147483647,2,1,'", "BuyCount: count 1 (2147483647) is above", ""));
  add(Save("BuyCountBeyond32Bits", "BuyCount", "'99999999999,'", "BuyCount: count 1 (\"99999999999\")", ""));
  add(Save("BuyCountEmpty", "BuyCount", "''", "BuyCount: 0 counts saved for 14 levels", ""));
  add(Save("MergeBagAsInteger", "MergeBag", "7", "key \"MergeBag\" " + kWrongKindText, ""));
  add(Save("MergeBagWords", "MergeBag", "'x,2,0,3,0,0,0,0,4,0,0,0,'", "MergeBag: entry 1 (\"x\") is not a level", ""));
  add(Save("MergeBagAboveTable", "MergeBag", "'15,2,0,3,0,0,0,0,4,0,0,0,'", "MergeBag: entry 1 is level 15", ""));
  add(Save("MergeBagShort", "MergeBag", "'1,2,'", "MergeBag: 2 entries saved for 12 cells", ""));
  add(Save("MergeBagBinary", "MergeBag", "X'01020304'", "key \"MergeBag\" holds neither an integer nor a text", ""));
  add(Save("QuitDateWord", "QuitDate", "'yesterday'", "QuitDate: saved value \"yesterday\" is not a date", ""));
  add(Save("QuitDateBadDay", "QuitDate", "'2/30/2026 10:00:00'", "QuitDate: saved value \"2/30/2026 10:00:00\"", ""));
  add(Save("QuitDateAsInteger", "QuitDate", "20261220", "key \"QuitDate\" " + kWrongKindText, ""));
  add(Save("QuitDateEmpty", "QuitDate", "''", "QuitDate: saved value \"\" is not a date", ""));
  add(Save("PlayerShipAsText", "PlayerShip", "'3'", "PlayerShip: saved as the text \"3\"; read as 3", "3"));
  add(Save("PlayerShipAboveTable", "PlayerShip", "99", "PlayerShip: saved level 99 is outside the level table", ""));
  add(Save("PlayerShipNegative", "PlayerShip", "-2147483648", "PlayerShip: saved level -2147483648 is outside", ""));
  add(Save("GameLvAsText", "GameLv", "'2'", "GameLv: saved as the text \"2\"; read as 2", "2"));
  // The lowest valid value is 1, so 0 is already out of range and comes back as 1.
  add(Save("GameLvZero", "GameLv", "0", "GameLv: saved value 0 is outside 1..1000000000; using 1", "1"));
  add(Save("GameLvHuge", "GameLv", "2147483647", "GameLv: saved value 2147483647 is outside 1..1000000000",
           "1000000000"));
  add(Save("RushPlayTimeNegative", "RushPlayTime", "-4", "RushPlayTime: saved value -4 is outside 1..", "1"));
  // The ceiling for this key is 2147483646, one below the planted value, unlike the 1000000000
  // that Gem and GameLv share.
  add(Save("RushPlayTimeHuge", "RushPlayTime", "2147483647", "RushPlayTime: saved value 2147483647 is outside",
           "2147483646"));
  add(Save("RushPlayTimeAsText", "RushPlayTime", "'5'", "RushPlayTime: saved as the text \"5\"; read as 5", "5"));
  add(Save("CheapAsText", "Cheap", "'2'", "Cheap: saved as the text \"2\"; read as 2", "2"));
  add(Save("CheapAboveTable", "Cheap", "2147483647", "Cheap: saved level 2147483647 is outside the level table", ""));
  add(Save("CheapNegative", "Cheap", "-1", "Cheap: saved level -1 is outside the level table", ""));
  add(Save("TopRowAsText", "TopRow", "'41'", "TopRow: saved as the text \"41\"; read as 41", "41"));
  add(Save("FirstPlayAsText", "FirstPlay", "'yes'", "", "'yes'"));  // only its presence counts
  // DeviceId is ours alone to make: anything but an id is replaced by a new one, saved at once.
  add(Save("DeviceIdAsInteger", "DeviceId", "7", "key \"DeviceId\" " + kWrongKindText, ""));
  add(Save("DeviceIdEmpty", "DeviceId", "''", "DeviceId: the saved value is not a device id; a new one is made", ""));
  add(Save("DeviceIdBinary", "DeviceId", "X'00FF1033'", "key \"DeviceId\" holds neither an integer nor a text", ""));
  add(Save("DeviceIdHuge", "DeviceId", "'" + std::string(100000, 'a') + "'",
           "DeviceId: the saved value is not a device id; a new one is made", ""));
  // The counterpart to the rows above: a well-formed id must come through unchanged and without a
  // particular message being required. DeviceId is not in the ordinary save, so these rows add a
  // key instead of replacing one.
  add(Save("DeviceIdKept", "DeviceId", "'1f0c2d3e-4a5b-4c6d-8e7f-001122334455'", "",
           "'1f0c2d3e-4a5b-4c6d-8e7f-001122334455'"));
  add(Save("BatterySaverAsText", "BatterySaver", "'on'", "key \"BatterySaver\" holds a text, read as an integer", ""));
  add(Save("BatterySaverOutOfRange", "BatterySaver", "7", "BatterySaver: saved value 7 is not 0 (off) or 1 (on); using off",
           ""));
  add(Save("MutedOutOfRange", "Muted", "-3", "Muted: saved value -3 is not 0 (off) or 1 (on); using off", ""));

  // Content files: refused at the start, naming the file and the field.
  for (const char* f : {"levels", "bags", "economy", "merge_ui", "scene", "rush_spawn", "block_queue", "rush_course",
                        "rush_ship", "rush_hud", "ads", "props", "crosspromo"}) {
    // The same six faults are tried on each of the 13 files, giving 78 rows. A new content file
    // gets them by being added to the list, provided its top level is a non-empty object.
    const std::string file = std::string(f) + ".json";
    // nullopt deletes the file, whereas the "" two rows below leaves it in place with no bytes.
    // The first must be reported as unreadable, the second as invalid JSON.
    add(Content("Missing", file, "", std::nullopt, file + ": cannot be read"));
    add(Content("NotJson", file, "", "{ not json", file + ": not valid JSON"));
    add(Content("Empty", file, "", "", file + ": not valid JSON"));
    add(Content("NotAnObject", file, "", "[1, 2, 3]", file + ": (top level): expected an object"));
    // 1e400 is well-formed JSON but lies beyond the largest double, about 1.8e308, so the parser
    // must report an overflow instead of passing on an infinity.
    add(Content("NumberBeyondDouble", file, "", "{\"x\": 1e400}", file + ": not valid JSON: number overflow"));
    // Only the first brace is replaced, which is the one opening the top-level object. The new
    // field ends with a comma, so the file stays valid JSON as long as that object has other
    // fields, and the fault found is the unknown field.
    add(Content("UnknownField", file, "{", "{\"surplus\": 1, ", file + ": surplus: unknown field"));
  }
  // The message names levels[1] because only the first match in the file is changed, and the first
  // "force": 15 is expected in the second level. Editing levels.json can move the fault to another
  // index or make the snippet disappear.
  add(Content("WrongType", "levels.json", R"("force": 15)", R"("force": "strong")",
              "levels.json: levels[1].ship.force: expected an integer, got a text"));
  // The trailing comma is part of the snippet; left behind, it would make the file invalid JSON
  // and hide the missing-field message.
  add(Content("MissingField", "levels.json", R"("icon": "ship-02",)", "", "levels.json: levels[1].icon: missing"));
  add(Content("OutOfRange", "economy.json", R"("interval": 5.0)", R"("interval": 0)",
              "economy.json: interval: 0 is outside 0.05..3600"));
  add(Content("WrongType", "bags.json", R"("columns": 4)", R"("columns": "four")",
              "bags.json: mergeBag.columns: expected an integer, got a text"));
  // 1e300 still fits in a double, unlike the 1e400 used above, so it gets past the parser and must
  // be caught by the field's own range. The message shows it as 1e+300.
  add(Content("OutOfRange", "scene.json", R"("loadTime": 2.0)", R"("loadTime": 1e300)",
              "scene.json: SceneController.loadTime: 1e+300 is outside 0.1..30"));
  add(Content("MissingField", "rush_hud.json", R"("tiles": 3,)", "", "rush_hud.json: RushBg.tiles: missing"));
  add(Content("WrongType", "rush_spawn.json", R"("minBlockCount": 1)", R"("minBlockCount": 1.5)",
              "rush_spawn.json: minBlockCount: expected an integer, got a fraction"));
  add(Content("OutOfRange", "rush_spawn.json", R"("lvUpNeedRow": 10)", R"("lvUpNeedRow": 0)",
              "rush_spawn.json: lvUpNeedRow: 0 is not a period"));
  add(Content("WrongType", "block_queue.json", R"("HalfLeft")", "17",
              "block_queue.json: queueList[0]: expected a row kind, got a number"));
  add(Content("OutOfRange", "rush_course.json", R"("colCount": 5)", R"("colCount": 99)",
              "rush_course.json: spawner.colCount: 99 is outside 1..16"));
  add(Content("WrongType", "rush_ship.json", R"("shieldColour": "#5fd8ff")", R"("shieldColour": 5)",
              "rush_ship.json: controller.shieldColour: expected a colour"));
  add(Content("OutOfRange", "merge_ui.json", R"("sizeAmp": 1.25)", R"("sizeAmp": -1)",
              "merge_ui.json: trash.sizeAmp: -1 is outside 1..3"));
  add(Content("OutOfRange", "levels.json", R"("shield": 30)", R"("shield": 0)",
              "levels.json: levels[0].ship.shield: 0 is outside 1..1000000"));
  add(Content("MissingField", "bags.json", R"("columns": 4,)", "", "bags.json: mergeBag.columns: missing"));
  add(Content("OutOfRange", "bags.json", R"("shop": [1,)", R"("shop": [15,)", "bags.json: shop[0]: 15 is outside 1..14"));
  add(Content("WrongType", "economy.json", R"("canGenerate": false)", R"("canGenerate": "no")",
              "economy.json: canGenerate: expected true or false, got a text"));
  add(Content("MissingField", "economy.json", R"("rrHour": 0.25,)", "", "economy.json: rrHour: missing"));
  add(Content("WrongType", "merge_ui.json", R"("gem": 10)", R"("gem": [10])",
              "merge_ui.json: newLock.gem: expected an integer, got a list"));
  add(Content("MissingField", "merge_ui.json", R"("trash": {"sizeAmp": 1.25},)", "", "merge_ui.json: trash: missing"));
  add(Content("WrongType", "scene.json", R"("gameScene": "Game")", R"("gameScene": 7)",
              "scene.json: SceneController.gameScene: expected a text, got a number"));
  // Here the comma in front goes with the field, since no field follows it to need one.
  add(Content("MissingField", "scene.json", R"(, "hideSeconds": 0.3)", "", "scene.json: FadeView.hideSeconds: missing"));
  add(Content("MissingField", "rush_spawn.json", R"("blockTier": 1,)", "", "rush_spawn.json: blockTier: missing"));
  // With `from` empty the whole file becomes an empty object: valid JSON of the right shape, so
  // the first thing to complain about is the missing list.
  add(Content("MissingField", "block_queue.json", "", "{}", "block_queue.json: queueList: missing"));
  add(Content("OutOfRange", "block_queue.json", R"("HalfLeft")", R"("Sideways")",
              "block_queue.json: queueList[0]: \"Sideways\" is not a row kind"));
  add(Content("WrongType", "rush_course.json", R"("position": [0, 200])", R"("position": "top")",
              "rush_course.json: spawner.position: expected a list, got a text"));
  add(Content("MissingField", "rush_course.json", R"("crashTimer": 0.5)", "", "rush_course.json: manager.crashTimer: missing"));
  add(Content("MissingField", "rush_ship.json", R"("modelSize": 14,)", "", "rush_ship.json: controller.modelSize: missing"));
  add(Content("OutOfRange", "rush_ship.json", R"("fresnelPower": 1.2)", R"("fresnelPower": 9)",
              "rush_ship.json: controller.fresnelPower: 9 is outside 0.01..4"));
  add(Content("WrongType", "rush_hud.json", R"("title": "Stage ")", R"("title": true)",
              "rush_hud.json: StageOver.title: expected a text, got true/false"));
  add(Content("OutOfRange", "rush_hud.json", R"("tiles": 3)", R"("tiles": 0)", "rush_hud.json: RushBg.tiles: 0 is outside 1..16"));
  add(Content("WrongType", "ads.json", R"("enableBanner": true)", R"("enableBanner": 1)",
              "ads.json: MaxAd.enableBanner: expected true or false, got a number"));
  add(Content("MissingField", "ads.json", R"("sdkKey": "fleetforge-desktop-test-key",)", "", "ads.json: MaxAd.sdkKey: missing"));
  add(Content("OutOfRange", "ads.json", R"("mode": "off")", R"("mode": "fast")", "ads.json: TestAds.mode: \"fast\""));
  add(Content("WrongType", "props.json", R"("size": 9,)", R"("size": "big",)",
              "props.json: props[0].size: expected a number, got a text"));
  add(Content("MissingField", "props.json", R"("kind": "EnemyShip_01", )", "", "props.json: props[0].kind: missing"));
  add(Content("OutOfRange", "props.json", R"("position": [-56.75, 130])", R"("position": [0, 130])",
              "props.json: props[0].position"));
  add(Content("WrongType", "crosspromo.json", R"("isDebug": false)", R"("isDebug": "no")",
              "crosspromo.json: UIAds.isDebug: expected true or false, got a text"));
  add(Content("MissingField", "crosspromo.json", R"("width": 300,)", "", "crosspromo.json: UIAds.width: missing"));
  add(Content("OutOfRange", "crosspromo.json", R"("height": 250)", R"("height": 0)", "crosspromo.json: UIAds.height: 0"));
  add(Content("ServerNotWeb", "crosspromo.json", R"("server": "")", R"("server": "ftp://127.0.0.1:8080")",
              "crosspromo.json: server: \"ftp://127.0.0.1:8080\" is not an http:// or https:// address"));
  // Written out whole instead of patched, so that publisherId is checked next to a filled-in
  // server and a complete UIAds block.
  add(Content("PublisherIdBadCharacters", "crosspromo.json", "",
              R"({"server": "http://127.0.0.1:8080", "publisherId": "pub 1&x=2", "advertisingIdProvider": "",
                  "UIAds": {"width": 300, "height": 250, "isDebug": false, "autoShow": true, "autoHide": true}})",
              "crosspromo.json: publisherId: \"pub 1&x=2\" may hold only letters, digits and - . _ ~"));

  // Script lines: the run stops at the line, naming it and what is wrong.
  add(Script("UnknownCommand", "until MergeUI 4\nfly 3\n", "script line 2: unknown command \"fly\""));
  add(Script("MissingArgument", "frames\n", "script line 1: expected \"frames N\""));
  add(Script("ExtraArgument", "tap buyButton now\n", "script line 1: expected \"tap NAME\""));
  add(Script("NonNumericFrames", "frames ten\n", "script line 1: frames wants a whole number of frames, got \"ten\""));
  add(Script("NegativeFrames", "frames -1\n", "script line 1: frames wants a whole number"));
  // Twenty digits, more than an unsigned 64-bit integer can hold, so the reader has to notice the
  // overflow instead of wrapping to some smaller frame count.
  add(Script("HugeFrames", "frames 99999999999999999999\n", "script line 1: frames wants a whole number"));
  // Common number parsers accept "nan", and nan < 0 is false, so a check for negative values alone
  // would let it through.
  add(Script("NanSeconds", "seconds nan\n", "script line 1: seconds wants a non-negative number, got \"nan\""));
  add(Script("NonNumericPointer", "down left 3\n", "script line 1: down wants two numbers X Y"));
  add(Script("UntilWithoutSeconds", "until MergeUI\n", "script line 1: expected \"until NAME S\""));
  add(Script("UnterminatedQuote", "tap \"buy button\n", "script line 1: unterminated quote"));
  add(Script("ScreenshotNotPng", "screenshot out.jpg\n", "script line 1: screenshot wants a file ending in .png"));
  add(Script("TapUnknownObject", "until MergeUI 4\ntap NoSuchButton\n",
             "script line 2: no active object named \"NoSuchButton\""));
  add(Script("TextUnknownObject", "until MergeUI 4\ntext NoSuchLabel\n",
             "script line 2: no active object named \"NoSuchLabel\""));
  add(Script("DragUnknownObject", "until MergeUI 4\ndrag Slot0 NoSuchCell\n",
             "script line 2: no active object named \"NoSuchCell\""));
  add(Script("EmptyPath", "until MergeUI 4\nactive /\n", "script line 2: no object named \"/\""));
  add(Script("PathOfSlashes", "until MergeUI 4\ntext //\n", "script line 2: no active object named \"//\""));
  add(Script("PathPastALeaf", "until MergeUI 4\ntap Slot0/itemUI/badge/x/y\n",
             "script line 2: no active object named \"Slot0/itemUI/badge/x/y\""));
  add(Script("EmptyQuotedName", "until MergeUI 4\ntap \"\"\n", "script line 2: tap wants a non-empty name"));
  add(Script("ScreenshotUnwritable", "until MergeUI 4\nscreenshot /nonexistent/dir/x.png\n",
             "script line 2: cannot write \"/nonexistent/dir/x.png\""));
  add(Script("UntilNeverActive", "until NoSuchView 0.5\n", "script line 1: \"NoSuchView\" not active after 0.5 s"));
  add(Script("UnknownKey", "until MergeUI 4\nkey NoSuchKey\n", "script line 2: no key named \"NoSuchKey\""));

  // Options: refused before anything starts, naming the option.
  add(Option("MissingValue", {"--seed"}, "fleetforge: --seed needs a value"));
  add(Option("BadNumber", {"--seed", "seven"}, "fleetforge: --seed wants a non-negative integer, got \"seven\""));
  add(Option("NegativeSeed", {"--seed", "-1"}, "fleetforge: --seed wants a non-negative integer"));
  add(Option("BadFrameTime", {"--frame-time", "0"}, "fleetforge: --frame-time wants seconds in (0, 1]"));
  add(Option("BadFrames", {"--frames", "-3"}, "fleetforge: --frames wants a frame count, got \"-3\""));
  add(Option("UnknownOption", {"--turbo"}, "fleetforge: unknown option \"--turbo\""));
  add(Option("ValueOnAFlag", {"--debug=yes"}, "fleetforge: --debug takes no value"));
  add(Option("WindowNoX", {"--window", "540"}, "fleetforge: --window wants a size like 540x960"));
  add(Option("WindowTooSmall", {"--window", "99x960"}, "fleetforge: --window wants a size like 540x960"));
  add(Option("WindowHuge", {"--window", "540x99999999999"}, "fleetforge: --window wants a size like 540x960"));
  add(Option("WindowWords", {"--window", "wide x tall"}, "fleetforge: --window wants a size like 540x960"));
  add(Option("NowNotIso", {"--now", "tomorrow"}, "fleetforge: --now: \"tomorrow\" is not a date-time"));
  add(Option("NowBadDay", {"--now", "2026-02-30T10:00:00"}, "fleetforge: --now: \"2026-02-30T10:00:00\""));
  add(Option("NowWithZone", {"--now", "2026-12-20T10:00:00Z"}, "fleetforge: --now: \"2026-12-20T10:00:00Z\""));
  // The command line already holds a usable --data-dir by the time this one is reached, so the row
  // also shows that an earlier good value does not excuse a later empty one.
  add(Option("EmptyDataDir", {"--data-dir="}, "fleetforge: --data-dir wants a folder"));
  // Needs ShellQuote to keep the empty string as an argument of its own. If it vanished, --scene
  // would be left without a value, which is a different fault.
  add(Option("EmptyScene", {"--scene", ""}, "fleetforge: --scene wants the name of a scene"));
  add(Option("AdsUnknownMode", {"--ads", "fast"}, "fleetforge: --ads wants ready, slow, fail or off, got \"fast\""));
  add(Option("AdsMissingValue", {"--ads"}, "fleetforge: --ads needs a value"));
  add(Option("RendererUnknown", {"--renderer", "vulkan"},
             "fleetforge: --renderer wants auto, gl or software, got \"vulkan\""));
  add(Option("BatterySaverNotOnOff", {"--battery-saver", "yes"},
             "fleetforge: --battery-saver wants on or off, got \"yes\""));
  add(Option("TapMissingValue", {"--tap"}, "fleetforge: --tap needs a value"));
  return rows;
}

// The save as SQL literals, key by key.
using Saved = std::map<std::string, std::string>;

// Runs one statement and records a failure without ending the test, since ADD_FAILURE does not
// return. The message pointer stays null when nothing went wrong, and sqlite3_free accepts null.
bool Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) ADD_FAILURE() << sql << ": " << (message ? message : "?");
  sqlite3_free(message);
  return rc == SQLITE_OK;
}

// Written as the store lays it out (engine/prefs_store.cpp): one table of key and value.
void Plant(const fs::path& dataDir, const Saved& values) {
  sqlite3* db = nullptr;
  // ASSERT_EQ returns from the enclosing function, so Plant has to be void. It leaves Plant only;
  // the calling test carries on, with the failure recorded.
  ASSERT_EQ(sqlite3_open((dataDir / "prefs.db").c_str(), &db), SQLITE_OK);
  // `value` has no declared type, so SQLite stores each literal as the kind it was written in: 35
  // as an integer, '35' as a text, 3.5 as a real, X'00FF10' as a blob. With a column type such as
  // INTEGER, '35' would be converted and the AsText rows would no longer plant a text.
  Exec(db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL)");
  // Values are spliced in as SQL, not bound as parameters, because the literal's own form decides
  // the stored kind. Keys are put between quotes without escaping, so a key must not contain a
  // single quote.
  for (const auto& [key, value] : values)
    Exec(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES ('" + key + "', " + value + ")");
  // Closed before the binary is started, so the test holds no connection to the save while the
  // game uses it.
  sqlite3_close(db);
}

// Returns the save in the same notation it was planted in: quote() turns an integer into bare
// digits and a text into a quoted literal. Plain string comparison then notices a changed kind
// too, since 35 and '35' differ.
Saved ReadBack(const fs::path& dataDir) {
  Saved out;
  sqlite3* db = nullptr;
  // Opened read-only and without the create flag, so a save that has gone missing is reported here
  // instead of being replaced by a new, empty database.
  if (sqlite3_open_v2((dataDir / "prefs.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "the save cannot be opened after the run";
    // SQLite usually hands back a handle even when opening fails, and that handle still has to be
    // closed; a null one is accepted as well.
    sqlite3_close(db);
    return out;
  }
  sqlite3_stmt* stmt = nullptr;
  // If the statement cannot be prepared, for instance because the table is gone, stmt stays null,
  // the loop is skipped and the map comes back empty. The test then lists each compared key as
  // (absent).
  sqlite3_prepare_v2(db, "SELECT key, quote(value) FROM prefs", -1, &stmt, nullptr);
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
    out[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
        reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
  // The statement has to go first: sqlite3_close refuses to close a connection that still has an
  // unfinalized statement.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

// Reads in binary so that the untouched part of a content file is written back byte for byte. A
// file that cannot be opened gives an empty string, which the test's search for the snippet then
// reports.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// gtest prints the row by its name, not its bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class BadInput : public ::testing::TestWithParam<Row> {};

// Plants the save, prepares the content and the script, runs the binary, then checks in turn the
// exit code, the sanitizer output, the message, the content check and the save. Most checks are
// EXPECTs, so one failing run shows everything that is wrong with it.
TEST_P(BadInput, SaysWhatIsWrongAndLosesNothingElse) {
  const Row& row = GetParam();
  test::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);

  // A fresh copy for each row, in that row's own folder, so no row sees what another one planted
  // or what the game wrote for it.
  Saved planted(kOrdinarySave.begin(), kOrdinarySave.end());
  // Replaces the ordinary value, or adds the key if the ordinary save lacks it, as with DeviceId,
  // Muted and BatterySaver.
  if (!row.key.empty()) planted[row.key] = row.value;
  Plant(data, planted);

  fs::path content = fs::path(FF_SOURCE_DIR) / "content";
  if (!row.file.empty()) {
    content = dir.path() / "content";
    // The fault goes into a copy, never into the source tree, which the rows without a content
    // fault read directly.
    fs::copy(fs::path(FF_SOURCE_DIR) / "content", content, fs::copy_options::recursive);
    const fs::path file = content / row.file;
    // Tested before `from`, because a row that removes its file also has an empty `from`, and
    // reading *row.to without a value is undefined.
    if (!row.to) {
      fs::remove(file);
    } else if (row.from.empty()) {
      std::ofstream(file, std::ios::binary | std::ios::trunc) << *row.to;
    } else {
      std::string text = Read(file);
      const size_t at = text.find(row.from);
      // Guards against the shipped content drifting away from the table. Without it the replace
      // below would be called with npos and throw, giving no hint which snippet is out of date.
      ASSERT_NE(at, std::string::npos) << row.from << " is not in " << row.file;
      text.replace(at, row.from.size(), *row.to);
      std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
  }

  // The invariant locale reads the planted QuitDate; sanitizer builds stop at their first report.
  std::string cmd =
      "env -u DISPLAY -u WAYLAND_DISPLAY LC_ALL=C SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
      "ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 " +
      test::ShellQuote(FF_BINARY) + " --headless --data-dir " + test::ShellQuote(data.string()) + " --content " +
      test::ShellQuote(content.string()) + " --now " + kNow;
  {
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before the binary is started to read it.
    std::ofstream(dir.path() / "play.script", std::ios::binary) << row.script;
  }
  cmd += " --script " + test::ShellQuote((dir.path() / "play.script").string());
  // Each argument is quoted separately, so "wide x tall" reaches the program as one value with its
  // spaces.
  for (const auto& a : row.args) cmd += " " + test::ShellQuote(a);
  const test::RunResult r = test::RunShell(cmd, dir.path().string());

  EXPECT_EQ(r.exitCode, static_cast<int>(row.exit)) << r.err;
  // Two searches are needed: AddressSanitizer puts its own name in its report, while
  // UndefinedBehaviorSanitizer's lines say "runtime error". They also catch a report when the exit
  // code happens to be the expected one.
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  if (!row.says.empty()) {
    EXPECT_NE(r.err.find(row.says), std::string::npos) << "wanted: " << row.says << "\n" << r.err;
  }

  // A content file refused by the start is refused by the check as well, with the same line.
  if (!row.file.empty()) {
    // Uses a data folder of its own, so this second run cannot touch the save from the first,
    // which is read back further down.
    const test::RunResult check = test::RunShell(std::string(FF_BINARY) + " --check-content --data-dir " +
                                                     test::ShellQuote((dir.path() / "check").string()) +
                                                     " --content " + test::ShellQuote(content.string()),
                                                 dir.path().string());
    // The code differs from the row's own: the same fault ends a normal run with 1 and the check
    // with 5.
    EXPECT_EQ(check.exitCode, static_cast<int>(Exit::ContentRefused)) << check.err;
    EXPECT_NE(check.err.find(row.says), std::string::npos) << "wanted: " << row.says << "\n" << check.err;
  }

  // Nothing else is lost: every other key holds what was planted. The quit date is the game's
  // own to rewrite.
  const Saved after = ReadBack(data);
  // Runs for refused rows as well, where a refusal must leave the planted save as it was. Only
  // planted keys are looked at, so keys the game adds by itself are not a failure.
  for (const auto& [key, value] : planted) {
    // For rows without a planted key, row.key is empty and matches nothing, so QuitDate is then
    // the only key skipped.
    if (key == "QuitDate" || key == row.key) continue;
    auto it = after.find(key);
    EXPECT_TRUE(it != after.end() && it->second == value)
        << key << ": planted " << value << ", after the run " << (it != after.end() ? it->second : "(absent)");
  }
  // The faulty key was skipped in the loop above; it is compared here, and only when the row
  // states a result.
  if (!row.after.empty()) {
    auto it = after.find(row.key);
    EXPECT_TRUE(it != after.end() && it->second == row.after)
        << row.key << ": wanted " << row.after << " after the run, got " << (it != after.end() ? it->second : "(absent)");
  }
}

// Builds the name shown by gtest and used in filters: Gem's GemAsText becomes SavedGemAsText, and
// Missing for rush_hud.json becomes rush_hud_Missing.
std::string RowName(const ::testing::TestParamInfo<Row>& info) {
  std::string name = info.param.name;
  // The file is tried first, then the key, and the exit code last, for rows that have neither. The
  // baseline matches none of these and keeps its bare name.
  if (!info.param.file.empty()) name = info.param.file.substr(0, info.param.file.find('.')) + "_" + name;
  else if (!info.param.key.empty()) name = "Saved" + name;
  else if (info.param.exit == Exit::ScriptFailed) name = "Script" + name;
  else if (info.param.exit == Exit::BadOption) name = "Option" + name;
  std::string out;
  // gtest allows only letters, digits and underscores in parameter names. The cast matters because
  // isalnum is undefined for negative values, which a plain char can hold.
  for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

// gtest makes one test from each row, with RowName supplying the last part, as in
// Table/BadInput.SaysWhatIsWrongAndLosesNothingElse/SavedGemAsText, so a single row can be run
// with a filter.
INSTANTIATE_TEST_SUITE_P(Table, BadInput, ::testing::ValuesIn(Rows()), RowName);

}  // namespace
}  // namespace ff
