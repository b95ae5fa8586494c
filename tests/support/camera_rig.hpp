#pragma once
// The camera rig as the game scene builds it: a CameraFollow on "rig" with
// the main camera ("Main Camera", tagged "MainCamera") as its child, so
// CameraFollow::OfMainCamera() finds it. Its targets and views are the
// test's to set.
#include "camera/camera_follow.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/render/data/camera.hpp"

namespace support {

struct CameraRig {
    CameraFollow* rig;
    platform::GameObject& rigObject;
    platform::GameObject& camera;
};

inline CameraRig BuildCameraRig(platform::Engine& engine) {
    platform::GameObject& rigGo = engine.CreateGameObject("rig");
    CameraFollow* rig = rigGo.AddComponent<CameraFollow>();
    platform::GameObject& camGo = engine.CreateGameObject("Main Camera");
    camGo.tag = "MainCamera";
    camGo.AddComponent<platform::Camera>();
    camGo.transform().SetParent(&rigGo.transform());
    return {rig, rigGo, camGo};
}

}  // namespace support
