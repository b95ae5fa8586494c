#pragma once
// The game's state (GameManager<T>::STATE). Declared outside the template so
// that code without a manager type at hand (the level outcome, the screens)
// can name it; the numeric values are part of the game's data.
enum class GameState : int {
    Play = 0,
    Pause = 1,
    Lose = 2,
    Win = 3,
};
