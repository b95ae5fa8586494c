#pragma once
// Log output through spdlog with one global switch (SetEnabled(false) silences
// everything). Tests can capture lines to check exact messages.
//
// KeepOn(true) is the developers' override (the tools' --log): lines are
// written even while the switch is off, so a game that switches its log off
// at start can still be watched. Enabled() keeps reporting the switch itself.
// The tools' own messages (usage, asset errors) do not go through this log.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::log {

void SetEnabled(bool on);
bool Enabled();
void KeepOn(bool on);
bool keptOn();
void Info(std::string_view msg);
void Warning(std::string_view msg);
void Error(std::string_view msg);

template <class... A>
void Infof(fmt::format_string<A...> f, A&&... a) { Info(fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void Warningf(fmt::format_string<A...> f, A&&... a) { Warning(fmt::format(f, std::forward<A>(a)...)); }
template <class... A>
void Errorf(fmt::format_string<A...> f, A&&... a) { Error(fmt::format(f, std::forward<A>(a)...)); }

// Lines written while capturing (only those that pass the switch), as
// "info: ...", "warning: ...", "error: ...".
void StartCapture();
std::vector<std::string> StopCapture();
// Copy of the captured lines so far, capture goes on.
std::vector<std::string> Captured();

}  // namespace platform::log
