// The authored rush screen fits a thumb at 1080x1920: controls of 126 px and more, 21 px apart,
// text of 42 px and more, everything on the screen, the lane left free, and the names scripts
// address present and held by the fields of the same name.
#include <gtest/gtest.h>

#include <functional>

#include "platform/animator.h"
#include "platform/graphics.h"
#include "tests/rush/ship/hud_fixture.h"

namespace fftest {
namespace {

// Measures the rush HUD and the two popups as they come out on screen, in screen pixels, instead
// of trusting the authored numbers. SetUp builds the HUD; each test then shows the part it needs
// and, where positions matter, runs a frame before reading ScreenRect. ExpectThumbSized is the
// shared measuring pass: it leaves the buttons it found in buttons and adds to texts, and the
// tests read both afterwards. The other tests tie objects to the fields and paths that address
// them, and check the bars' opacity, the progress marker and the floating number.
class RushAuthoringTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    BuildHud();
  }
  // Every shown control and text of a tree, checked against the phone's sizes.
  void ExpectThumbSized(ff::GameObject* root) {
    // Emptied on each call, so a caller can read the count of this tree alone. texts is not
    // emptied here; a test that reads it sets it to 0 first.
    buttons.clear();
    // A std::function, captured by reference, because the lambda calls itself for the children.
    std::function<void(ff::GameObject*)> walk = [&](ff::GameObject* go) {
      // An inactive object ends the walk for its whole subtree, so hidden parts are neither
      // measured nor counted.
      if (!go->activeSelf()) return;
      if (auto* rt = go->GetComponent<ff::RectTransform>()) {
        const ff::Rect r = rt->ScreenRect();
        // Half a pixel of slack on each edge allows for rounding in the layout.
        EXPECT_GE(r.x, -0.5f) << go->name;
        EXPECT_GE(r.y, -0.5f) << go->name;
        EXPECT_LE(r.x + r.w, 1080.5f) << go->name;
        EXPECT_LE(r.y + r.h, 1920.5f) << go->name;
        if (go->GetComponent<ff::Button>()) {
          EXPECT_GE(r.w, 126.f) << go->name;
          EXPECT_GE(r.h, 126.f) << go->name;
          buttons.push_back(r);
        }
      }
      if (auto* t = go->GetComponent<ff::UIText>()) {
        EXPECT_GE(t->fontSize, 42.f) << go->name;
        EXPECT_GE(t->minFontSize, 32.f) << go->name << " may shrink to fit, never below a small label";
        ++texts;
      }
      for (ff::GameObject* c : go->children()) walk(c);
    };
    walk(root);
    // 8 dp between two controls.
    for (size_t i = 0; i < buttons.size(); ++i)
      for (size_t j = i + 1; j < buttons.size(); ++j) {
        const ff::Rect& a = buttons[i];
        const ff::Rect& b = buttons[j];
        // The distance between facing edges, negative when the two overlap on this axis. With a at
        // x 100, 126 wide, and b at x 247, it is 247 - 226 = 21.
        const float gapX = std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
        const float gapY = std::max(b.y - (a.y + a.h), a.y - (b.y + b.h));
        // Two controls need to be apart on one axis only, so the larger gap counts. Two 126 px
        // buttons side by side at the same height have gapY -126, yet pass with gapX 21.
        EXPECT_GE(std::max(gapX, gapY), 21.f) << "controls " << i << " and " << j;
      }
  }
  std::vector<ff::Rect> buttons;
  int texts = 0;
};

TEST_F(RushAuthoringTest, TheHudFitsAPhoneAndLeavesTheLaneFree) {
  for (bool stage : {false, true}) {
    SCOPED_TRACE(stage ? "stage" : "endless");
    ShowRush(stage);
    Frame();
    // Without the reset the stage pass would also count the endless pass's texts, and its minimum
    // of 2 would be met whatever the stage shows.
    texts = 0;
    ExpectThumbSized(parts_.root);
    EXPECT_GE(texts, stage ? 2 : 5);
    // Nothing of the HUD catches the pointer but the pause button, and nothing covers the lane
    // below the top bar but the hint.
    std::vector<ff::Graphic*> graphics;
    parts_.root->GetComponentsInChildren<ff::Graphic>(graphics);
    for (ff::Graphic* g : graphics) {
      const bool pause = g->gameObject()->name == "pauseBtn";
      EXPECT_EQ(g->raycastTarget, pause) << g->gameObject()->name;
      auto* rt = g->gameObject()->GetComponent<ff::RectTransform>();
      const ff::Rect r = rt->ScreenRect();
      // Only the hint and its direct children are exempt; a graphic nested deeper would be held to
      // the top bar's limit.
      const bool hint = g->gameObject()->name == "dragHint" || g->gameObject()->parent()->name == "dragHint";
      if (!hint) {
        // Screen y grows downwards, so this is the graphic's lower edge.
        EXPECT_LE(r.y + r.h, 260.f) << g->gameObject()->name;
      }
    }
    // Hidden again so that the next mode is shown from a hidden view.
    parts_.view->Hide(true);
  }
}

TEST_F(RushAuthoringTest, TheHudsFieldsHoldTheObjectsOfTheirNames) {
  struct Case {
    const char* path;
    ff::GameObject* field;
  } cases[] = {
      {"topUIRush", hud_->topUIRush.Get()},
      {"topUIStage", hud_->topUIStage.Get()},
      {"topUIRush/newPass", hud_->newPass->gameObject()},
      {"topUIRush/bestPanel/oldPass", hud_->oldPass->gameObject()},
      {"topUIRush/newPassEffect", hud_->newPassEffect.Get()},
      {"topUIStage/progress/progressBar", hud_->progressBar->gameObject()},
      {"topUIStage/progress/tipObj", hud_->tipObj.Get()},
      {"topUIStage/stageText", hud_->stageText->gameObject()},
      {"dragHint", hud_->dragHint.Get()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Checked apart from the lookup: a null field would otherwise match a path for which Find
    // gives null too.
    EXPECT_NE(c.field, nullptr);
    EXPECT_EQ(parts_.root->Find(c.path), c.field) << "hidden or not";
  }
  EXPECT_EQ(parts_.root->name, "RushUI");
  auto* view = parts_.root->GetComponent<ff::View>();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->viewName, "RushUI");
  EXPECT_TRUE(view->startHidden);
  EXPECT_EQ(ui_->rushUI.Get(), hud_) << "registered at creation";
  EXPECT_EQ(ui_->rushView.Get(), view);
  int sparks = 0;
  // Looks at direct children only; each comparison adds 0 or 1.
  for (ff::GameObject* ch : hud_->newPassEffect->children()) sparks += ch->GetComponent<ff::ParticleEffect>() != nullptr;
  EXPECT_GE(sparks, 1) << "the record burst's children are particle effects";
}

// The rows come down under the top bars: both are solid, so a box's number never shows through
// the counters or the stage's title.
TEST_F(RushAuthoringTest, TheTopBarsAreSolid) {
  for (ff::GameObject* bar : {hud_->topUIRush.Get(), hud_->topUIStage.Get()}) {
    ASSERT_TRUE(bar);
    auto* image = bar->GetComponent<ff::UIImage>();
    ASSERT_TRUE(image) << bar->name;
    // Compared exactly, since 1 is an authored value and not a computed one: even 0.99 would let a
    // number show through.
    EXPECT_EQ(image->color.a, 1.f) << bar->name;
  }
}

TEST_F(RushAuthoringTest, TheMarkersTravelIsTheBarsWidth) {
  ShowRush(true);
  Frame();
  const ff::Rect bar = hud_->progressBar->gameObject()->GetComponent<ff::RectTransform>()->ScreenRect();
  // The travel is a constant in code while the bar's width is authored, so resizing one without
  // the other fails here.
  EXPECT_FLOAT_EQ(bar.w, Rush::RushUI::kTipTravel);
  const ff::Vector2 tip = Centre(hud_->tipObj.Get());
  EXPECT_NEAR(tip.x, bar.x, 0.5f) << "the marker starts over the bar's empty end";
  EXPECT_LT(tip.y, bar.y) << "above the bar";
}

TEST_F(RushAuthoringTest, AFloatingNumberRisesAndComesBackAtItsClipsEnd) {
  ShowRush();
  ff::GameObject* e = hud_->GetTextEffect();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->name, "TextEffect");
  ff::GameObject* text = e->Find("Text");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetComponent<ff::UIText>()->fontSize, 100.f);
  // Taken before any frame has run, as the start the rise is measured from.
  const float y0 = Centre(text).y;
  Frames(20);
  // Rising means a smaller y. Twenty frames must lift the number by more than a quarter of
  // effectRise.
  EXPECT_LT(Centre(text).y, y0 - Rush::authoring::HudContent().hud.effectRise / 4) << "it rises";
  EXPECT_TRUE(e->activeSelf());
  EndNumbers();
  EXPECT_FALSE(e->activeSelf()) << "back in the pool at its clip's end";
  EXPECT_EQ(hud_->textEffectPool.size(), 5u);
}

TEST_F(RushAuthoringTest, ThePopupsFitAThumbAndCarryTheirFieldsByName) {
  Rush::authoring::RegisterRushPopups(*views_);
  {
    ff::Popup* p = views_->GetPopup("RushFinish");
    ASSERT_TRUE(p);
    auto* f = p->gameObject()->GetComponent<Rush::RushFinishPopup>();
    ASSERT_TRUE(f);
    // Switched on before the measuring pass, which would skip the icon if it were inactive.
    f->nrIcon->gameObject()->SetActive(true);  // every part shown
    p->Show(true);
    Frame();
    texts = 0;
    ExpectThumbSized(p->gameObject());
    // An exact count, unlike the minimum for texts: a button added, removed or hidden changes it.
    EXPECT_EQ(buttons.size(), 2u);
    // Names are compared as spelled, calimBtn included, so correcting the spelling on the object
    // alone breaks the lookup.
    const std::pair<const char*, ff::GameObject*> named[] = {
        {"calimBtn", f->calimBtn->gameObject()},         {"rvBtn", f->rvBtn->gameObject()},
        {"nrIcon", f->nrIcon->gameObject()},             {"newScoreText", f->newScoreText->gameObject()},
        {"oldScoreText", f->oldScoreText->gameObject()}, {"moneyText", f->moneyText->gameObject()},
    };
    // The path has a single level under panel, so moving a part into a nested group fails even if
    // its name stays.
    for (auto& [name, go] : named) EXPECT_EQ(p->gameObject()->Find(std::string("panel/") + name), go) << name;
    p->Hide(true);
  }
  for (bool cleared : {true, false}) {
    SCOPED_TRACE(cleared ? "cleared" : "failed");
    ff::Popup* p = views_->GetPopup("StageOver");
    ASSERT_TRUE(p);
    auto* s = p->gameObject()->GetComponent<Rush::RushStagePopup>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->title->text, "Stage ") << "the authored title";
    // The outcome is set before the popup is shown and measured, so each pass checks the layout of
    // its own outcome. Both must show three buttons.
    cleared ? s->Success() : s->Fail();
    p->Show(true);
    Frame();
    ExpectThumbSized(p->gameObject());
    EXPECT_EQ(buttons.size(), 3u);
    const std::pair<const char*, ff::GameObject*> named[] = {
        {"title", s->title->gameObject()},       {"textUI", s->textUI->gameObject()},
        {"moneyText", s->moneyText->gameObject()}, {"claimBtn", s->claimBtn->gameObject()},
        {"rvClaim", s->rvClaim->gameObject()},   {"backButton", s->backButton->gameObject()},
        {"rewardObj", s->rewardObj.Get()},       {"failObj", s->failObj.Get()},
    };
    for (auto& [name, go] : named) EXPECT_EQ(p->gameObject()->Find(std::string("panel/") + name), go) << name;
    // Leaving without the money is not where the claim is, nor the first thing under the thumb.
    const ff::Rect claim = s->claimBtn->gameObject()->GetComponent<ff::RectTransform>()->ScreenRect();
    const ff::Rect back = s->backButton->gameObject()->GetComponent<ff::RectTransform>()->ScreenRect();
    // The back button must start below the claim button's lower edge; beside it or overlapping it
    // is not enough.
    EXPECT_GT(back.y, claim.y + claim.h);
    // Areas are compared, so a wide but low back button still passes if it covers less: 400 by 130
    // is 52000, against 500 by 160, which is 80000.
    EXPECT_LT(back.w * back.h, claim.w * claim.h);
    p->Hide(true);
  }
}

}  // namespace
}  // namespace fftest
