// The managers' class-level slots are liveness-checked: a world's teardown empties the slots its
// objects held and leaves alone a slot held by an object of another live world.
#include "core/singleton.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/scene.h"

namespace {

class BoardManager : public Singleton<BoardManager> {};
class ShopManager : public Singleton<ShopManager> {};

TEST(SingletonTest, AWorldsTeardownEmptiesOnlyTheSlotsItsObjectsHeld) {
  BoardManager::ClearSlot();
  ShopManager::ClearSlot();
  auto outer = std::make_unique<ff::World>();
  auto* board = outer->CreateObject("Board")->AddComponent<BoardManager>();
  ASSERT_EQ(BoardManager::Instance(), board);
  {
    ff::World inner;
    auto* shop = inner.CreateObject("Shop")->AddComponent<ShopManager>();
    // A second board in the inner world is a duplicate of the outer one and goes at its frame end.
    ff::Ref<ff::GameObject> dup(inner.CreateObject("Board")->AddComponent<BoardManager>()->gameObject());
    inner.Frame(0.01f);
    EXPECT_FALSE(dup);
    EXPECT_EQ(ShopManager::Instance(), shop);
    EXPECT_EQ(BoardManager::Instance(), board);
  }
  EXPECT_FALSE(ShopManager::HasInstance());
  EXPECT_EQ(BoardManager::Instance(), board);  // held by the outer world, untouched
  outer->Frame(0.01f);
  EXPECT_EQ(BoardManager::Instance(), board);

  // Destroyed out of creation order: the older world goes first, the newer one's slot stays.
  auto newer = std::make_unique<ff::World>();
  auto* shop2 = newer->CreateObject("Shop")->AddComponent<ShopManager>();
  outer.reset();
  EXPECT_FALSE(BoardManager::HasInstance());
  EXPECT_EQ(ShopManager::Instance(), shop2);
  newer.reset();
  EXPECT_FALSE(ShopManager::HasInstance());
}

}  // namespace
