#pragma once
// Settings values given to a run: a --set KEY=VALUE of the command line, and
// a trace's "set" and "stored" header lines, all read by ParseSetOption when
// the command line or the trace is read, so a run only applies typed values.
#include <string>

namespace app {

// A value of the settings store: an int, or a float when the text has a
// decimal point.
struct SettingValue {
    bool isFloat = false;
    int i = 0;
    float f = 0.f;
    bool operator==(const SettingValue&) const = default;
};

// One KEY=VALUE, read.
struct SetOption {
    std::string key;
    std::string text;    // the value as written: traces record it, messages quote it
    SettingValue value;  // what the settings store gets
    bool operator==(const SetOption&) const = default;
};

// A --set argument KEY=VALUE split at its first '=' (the value may hold more).
// False with a message quoting the argument when it has no '=' or no key.
bool SplitSetOption(const std::string& argument, std::string& key, std::string& value, std::string& error);

// False with a message naming the key ("--set KEY=TEXT: ...") for anything
// but an int or a finite float.
bool ParseSettingValue(const std::string& key, const std::string& text, SettingValue& out, std::string& error);

// KEY=VALUE split and read; the messages of the two above.
bool ParseSetOption(const std::string& argument, SetOption& out, std::string& error);
// KEY and TEXT already apart (a trace line's).
bool ParseSetOption(const std::string& key, const std::string& text, SetOption& out, std::string& error);

// A value the store holds, as a "stored" line writes it: a float in its
// shortest exact form with a decimal point, so that it reads back the same.
SetOption IntSetting(const std::string& key, int value);
SetOption FloatSetting(const std::string& key, float value);

// The same number through either getter of the store (2 and 2.0 are the same).
bool SameSettingValue(const SettingValue& a, const SettingValue& b);

}  // namespace app
