/*
 * Creates one object, steps two frames and checks its name.
 */
#include <gtest/gtest.h>
#include "platform/engine/engine.hpp"
TEST(Smoke, Builds) { platform::Engine e; auto& go = e.CreateGameObject("a"); e.StepFrames(2); EXPECT_EQ(go.name, "a"); }
