#include "platform/assets/asset_paths.hpp"

#include "platform/assets/asset_error.hpp"

#include <cstdlib>
#include <fstream>
#include <unordered_set>
#include <vector>

namespace platform::assets {

namespace fs = std::filesystem;

fs::path DefaultAssetsRoot() {
    if (const char* env = std::getenv("TILLRIDER_ASSETS"); env && *env) return fs::path(env);
#ifdef TILLRIDER_ASSETS_DIR
    return fs::path(TILLRIDER_ASSETS_DIR);
#else
    return fs::path("assets");
#endif
}

std::string CheckAssetPathSyntax(std::string_view path) {
    if (path.empty()) return "empty asset path";
    if (path.size() > 1024) return "asset path longer than 1024 characters";
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return "asset path contains control characters";
    if (path.find('\\') != std::string_view::npos) return "asset path uses '\\'; write '/' between folders";
    if (path.front() == '/' || path.front() == '~' || (path.size() > 1 && path[1] == ':'))
        return "path is outside assets/ (asset paths are relative to assets/, e.g. \"templates/atm.json\")";
    int depth = 0;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view seg = path.substr(start, end - start);
        if (seg.empty()) return "asset path has an empty folder name ('//' or a trailing '/')";
        if (seg == "..") {
            if (--depth < 0) return "path is outside assets/ (\"..\" leaves the assets folder)";
        } else if (seg != ".") {
            ++depth;
        }
        start = end + 1;
    }
    if (depth == 0) return "asset path names the assets folder itself, not a file";
    return {};
}

namespace {

// Resolves symbolic links too: a link inside assets/ that points elsewhere is outside.
bool InsideRoot(const fs::path& root, const fs::path& file) {
    std::error_code ec;
    const fs::path r = fs::weakly_canonical(root, ec);
    if (ec) return false;
    const fs::path f = fs::weakly_canonical(file, ec);
    if (ec) return false;
    auto ri = r.begin(), fi = f.begin();
    for (; ri != r.end(); ++ri, ++fi)
        if (fi == f.end() || *ri != *fi) return false;
    return true;
}

std::string LineColumn(std::string_view text, size_t byte) {
    // nlohmann reports the 1-based position of the last byte read.
    size_t line = 1, col = 1;
    const size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ..." -> "syntax error ..."
std::string StripJsonPrefix(const std::string& what) {
    std::string s = what;
    if (auto p = s.find("] "); p != std::string::npos && s.rfind("[json.exception", 0) == 0) s = s.substr(p + 2);
    if (s.rfind("parse error", 0) == 0)
        if (auto p = s.find(": "); p != std::string::npos) s = s.substr(p + 2);
    return s;
}

struct ParseAbort {
    std::string path;
    std::string message;
};

// Tracks the keys of the objects being parsed (duplicates) and the JSON path
// (for messages), as the parser callback sees them. Frames are reused so a
// parse allocates only for new depths.
class ParseWatch {
public:
    bool Event(int depth, Json::parse_event_t ev, Json& parsed) {
        switch (ev) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                if (depth >= kMaxJsonDepth)
                    throw ParseAbort{Path(), "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
                Push(ev == Json::parse_event_t::object_start);
                break;
            case Json::parse_event_t::key: {
                Frame& f = frames_[size_ - 1];
                const std::string& k = parsed.get_ref<const std::string&>();
                if (f.keys.size() < 24) {
                    for (const auto& o : f.keys)
                        if (o == k) throw ParseAbort{Path(), "duplicate key \"" + k + "\" (each key once per object)"};
                    f.keys.push_back(k);
                    if (f.keys.size() == 24) f.big.insert(f.keys.begin(), f.keys.end());
                } else if (f.big.size() >= kMaxObjectKeys) {
                    throw ParseAbort{Path(), "more than " + std::to_string(kMaxObjectKeys) + " keys in one object"};
                } else if (!f.big.insert(k).second) {
                    throw ParseAbort{Path(), "duplicate key \"" + k + "\" (each key once per object)"};
                }
                f.key = k;
                break;
            }
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                if (size_ > 0) --size_;
                Element();
                break;
            case Json::parse_event_t::value:
                Element();
                break;
        }
        return true;
    }

private:
    struct Frame {
        bool object = false;
        size_t index = 0;
        std::string key;
        std::vector<std::string> keys;
        std::unordered_set<std::string> big;
    };
    void Push(bool object) {
        Element(false);
        if (size_ == frames_.size()) frames_.emplace_back();
        Frame& f = frames_[size_++];
        f.object = object;
        f.index = 0;
        f.key.clear();
        f.keys.clear();
        f.big.clear();
    }
    // A value ended inside the current frame: the next array element follows.
    void Element(bool advance = true) {
        if (size_ == 0) return;
        Frame& f = frames_[size_ - 1];
        if (!f.object && advance) ++f.index;
    }
    std::string Path() const {
        std::string p;
        for (size_t i = 0; i < size_; ++i) {
            const Frame& f = frames_[i];
            if (f.object) {
                if (f.key.empty()) continue;
                if (!p.empty()) p += '.';
                p += f.key;
            } else {
                p += "[" + std::to_string(f.index) + "]";
            }
        }
        return p;
    }
    std::vector<Frame> frames_;
    size_t size_ = 0;
};

}  // namespace

bool ParseAssetJson(std::string_view text, Json& out, ParseFailure& failure) {
    failure = {};
    if (text.size() > kMaxAssetFileBytes) {
        failure.message = "file is larger than " + std::to_string(kMaxAssetFileBytes >> 20) + " MB";
        return false;
    }
    auto starts = [&](std::string_view p) { return text.substr(0, p.size()) == p; };
    if (starts(std::string_view("\x00\x00\xFE\xFF", 4)) || starts(std::string_view("\xFF\xFE\x00\x00", 4))) {
        failure.message = "file is UTF-32 encoded; save it as UTF-8";
        return false;
    }
    if (starts("\xFE\xFF") || starts("\xFF\xFE")) {
        failure.message = "file is UTF-16 encoded; save it as UTF-8";
        return false;
    }
    if (starts("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (text.find('\0') != std::string_view::npos) {
        failure.message = "file contains NUL bytes (UTF-16 without a byte-order mark?); save it as UTF-8";
        return false;
    }
    ParseWatch watch;
    try {
        out = Json::parse(text.begin(), text.end(),
                          [&watch](int depth, Json::parse_event_t ev, Json& parsed) {
                              return watch.Event(depth, ev, parsed);
                          });
        return true;
    } catch (const ParseAbort& a) {
        failure.path = CleanText(a.path);
        failure.message = CleanText(a.message);
    } catch (const Json::parse_error& e) {
        std::string why = CleanText(StripJsonPrefix(e.what()));
        if (why.find("UTF-8") != std::string::npos) why += " (save the file as UTF-8)";
        failure.message = LineColumn(text, e.byte) + ": " + why;
    } catch (const Json::exception& e) {
        // out_of_range.406: a number too large for a double.
        failure.message = CleanText(StripJsonPrefix(e.what()));
    }
    out = Json();
    return false;
}

bool AssetFileExists(const fs::path& root, const std::string& assetPath) {
    if (!CheckAssetPathSyntax(assetPath).empty()) return false;
    std::error_code ec;
    const fs::path p = root / assetPath;
    return fs::is_regular_file(p, ec) && InsideRoot(root, p);
}

bool ReadAssetJson(const fs::path& root, const std::string& assetPath, Json& out, ParseFailure& failure) {
    failure = {};
    if (std::string why = CheckAssetPathSyntax(assetPath); !why.empty()) {
        failure.message = why;
        return false;
    }
    const fs::path p = root / assetPath;
    std::error_code ec;
    if (!fs::exists(p, ec)) {
        failure.message = "no such file under " + root.string();
        return false;
    }
    if (!fs::is_regular_file(p, ec)) {
        failure.message = "not a regular file";
        return false;
    }
    if (!InsideRoot(root, p)) {
        failure.message = "path is outside assets/ (a link that leaves the assets folder)";
        return false;
    }
    const auto size = fs::file_size(p, ec);
    if (ec || size > kMaxAssetFileBytes) {
        failure.message = ec ? "cannot read the file size" : "file is larger than " + std::to_string(kMaxAssetFileBytes >> 20) + " MB";
        return false;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        failure.message = "cannot open the file";
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size)) {
        failure.message = "cannot read the whole file";
        return false;
    }
    return ParseAssetJson(text, out, failure);
}

}  // namespace platform::assets
