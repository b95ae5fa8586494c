#pragma once
// The command-line options of the autopilot (`sim --bot`) and of the
// balance report (`balance`), kept beside each other so that main.cpp only
// adds them.
#include <CLI/CLI.hpp>

#include "app/commands.hpp"

namespace app {

// --bot [POLICY] (careful when no policy is named) and --bot-levels N on `sim`.
void AddBotOptions(CLI::App& sim, SimOptions& o);
// The `balance` subcommand with its options.
CLI::App* AddBalanceCommand(CLI::App& cli, BalanceOptions& o);

}  // namespace app
