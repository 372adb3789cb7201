// The pause hook: every live component hears the host pause and resume the game, in pass order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene.h"

namespace {

std::vector<std::string> heard;

class Listener : public ff::Component {
 public:
  explicit Listener(int order) : order_(order) {}
  int ExecutionOrder() const override { return order_; }
  void OnApplicationPause(bool paused) override {
    heard.push_back(gameObject()->name + (paused ? ":pause" : ":resume"));
  }

 private:
  int order_;
};

TEST(ApplicationPause, ReachesEveryLiveComponentInPassOrder) {
  heard.clear();
  ff::World world;
  world.CreateObject("late")->AddComponent<Listener>(10);
  world.CreateObject("early")->AddComponent<Listener>(-10);
  ff::GameObject* gone = world.CreateObject("gone");
  gone->AddComponent<Listener>(0);
  world.Frame(0);
  world.DestroyImmediate(gone);
  world.CreateObject("new")->AddComponent<Listener>(0);  // made since the last frame
  ff::GameObject* off = world.CreateObject("off");
  off->SetActive(false);
  off->AddComponent<Listener>(0);  // never woke
  world.ApplicationPause(true);
  world.ApplicationPause(false);
  EXPECT_EQ(heard, (std::vector<std::string>{"early:pause", "new:pause", "late:pause", "early:resume",
                                             "new:resume", "late:resume"}));
}

}  // namespace
