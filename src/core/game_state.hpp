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

// The state's name as tools print it ("Play", "Pause", "Lose", "Win").
inline const char* StateName(GameState s) {
    switch (s) {
        case GameState::Play: return "Play";
        case GameState::Pause: return "Pause";
        case GameState::Lose: return "Lose";
        case GameState::Win: return "Win";
    }
    return "?";
}
