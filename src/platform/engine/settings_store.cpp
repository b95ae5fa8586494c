// TEMPORARY in-memory version; the persisted store replaces this file.
#include "platform/engine/settings_store.hpp"

namespace platform {

SettingsStore::SettingsStore(std::string folder) : path_(folder + "/settings.json") { Load(); }
std::string SettingsStore::DefaultFolder() { return "."; }
int SettingsStore::GetInt(const std::string& key, int d) const {
    auto it = ints_.find(key);
    return it == ints_.end() ? d : it->second;
}
float SettingsStore::GetFloat(const std::string& key, float d) const {
    auto it = floats_.find(key);
    return it == floats_.end() ? d : it->second;
}
void SettingsStore::SetInt(const std::string& key, int v) { ints_[key] = v; Save(); }
void SettingsStore::SetFloat(const std::string& key, float v) { floats_[key] = v; Save(); }
bool SettingsStore::HasKey(const std::string& key) const { return ints_.count(key) || floats_.count(key); }
void SettingsStore::DeleteKey(const std::string& key) { ints_.erase(key); floats_.erase(key); Save(); }
void SettingsStore::Load() {}
void SettingsStore::Save() {}

}  // namespace platform
