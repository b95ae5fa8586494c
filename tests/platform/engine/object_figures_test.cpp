// The engine's object counts that tools read to watch a long run for leaks:
// game objects (templates included), live entries of the handle table
// (objects and their components) and its slots, which are reused and never
// given back.
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "probe.hpp"

using platform::Engine;

TEST(ObjectFigures, CountObjectsAndComponentsAndKeepTheSlots) {
    Engine engine;
    const Engine::ObjectFigures empty = engine.objectFigures();
    EXPECT_EQ(empty.gameObjects, 0u);

    platform::GameObject& a = engine.CreateGameObject("a");
    a.AddComponent<probe::Probe>();
    engine.CreateGameObject("b");
    engine.CreateTemplate("t");
    const Engine::ObjectFigures made = engine.objectFigures();
    EXPECT_EQ(made.gameObjects, 3u);
    // Each object has its transform; a carries a probe too.
    EXPECT_EQ(made.liveObjects, empty.liveObjects + 7u);
    EXPECT_GE(made.slots, made.liveObjects);

    engine.Destroy(a);
    engine.StepFrames(1);
    const Engine::ObjectFigures destroyed = engine.objectFigures();
    EXPECT_EQ(destroyed.gameObjects, 2u);
    EXPECT_EQ(destroyed.liveObjects, made.liveObjects - 3u);
    EXPECT_EQ(destroyed.slots, made.slots) << "freed slots stay in the table";

    engine.CreateGameObject("c").AddComponent<probe::Probe>();
    EXPECT_EQ(engine.objectFigures().slots, made.slots) << "a new object reuses the freed slots";
}
