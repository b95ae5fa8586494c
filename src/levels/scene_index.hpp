#pragma once
// Build indices of the game's scenes, in the order of the scene list.
// Nothing loads Main_Menu; it is kept valid in the list.
enum SceneIndex { persistantScene = 0, Game_Scene = 1, Main_Menu = 2 };
