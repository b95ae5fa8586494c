#include "platform/assets/asset_paths.hpp"
#include "platform/engine/file_read.hpp"

#include "platform/assets/asset_error.hpp"

#include <cstdlib>
#include <algorithm>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace platform::assets {

namespace fs = std::filesystem;

namespace {
// A function-local static: the application may set it from a static initialiser.
std::string& AssetsRootVariable() {
    static std::string name;
    return name;
}
}  // namespace

void SetAssetsRootVariable(std::string name) { AssetsRootVariable() = std::move(name); }

fs::path DefaultAssetsRoot() {
    const std::string& name = AssetsRootVariable();
    if (const char* env = name.empty() ? nullptr : std::getenv(name.c_str()); env && *env) return fs::path(env);
#ifdef TILLRIDER_ASSETS_DIR
    return fs::path(TILLRIDER_ASSETS_DIR);
#else
    return fs::path("assets");
#endif
}

// Works on the text alone and does not look at the disk, so links are left to InsideRoot. The
// order matters to the later steps: once backslashes are refused, '/' is the one separator the
// segment loop has to know.
std::string CheckAssetPathSyntax(std::string_view path) {
    if (path.empty()) return "empty asset path";
    if (path.size() > 1024) return "asset path longer than 1024 characters";
    // Read as unsigned char: with a signed char the bytes of UTF-8 letters would be negative and
    // fail the `c < 0x20` test.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) return "asset path contains control characters";
    if (path.find('\\') != std::string_view::npos) return "asset path uses '\\'; write '/' between folders";
    if (path.front() == '/' || path.front() == '~' || (path.size() > 1 && path[1] == ':'))
        return "path is outside assets/ (asset paths are relative to assets/, e.g. \"templates/atm.json\")";
    // Counts how many folders below assets/ the path has reached. "a/../b.json" goes 1, 0, 1 and
    // passes; "a/../../assets/b.json" goes 1, 0, -1 and is refused at the second "..", although it
    // would come back later.
    int depth = 0;
    size_t start = 0;
    // `<=` lets the loop see the empty segment after a trailing '/'. For "a/" (size 2) the second
    // round starts at 2 and finds it; with `<` the path would pass.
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
    // Reached with 0 by paths such as "." or "a/..", which stay inside but end at the folder
    // itself.
    if (depth == 0) return "asset path names the assets folder itself, not a file";
    return {};
}

namespace {

// Resolves symbolic links too: a link inside assets/ that points elsewhere is outside.
bool InsideRoot(const fs::path& root, const fs::path& file) {
    // The error_code overloads report failure without throwing; a path that cannot be resolved
    // counts as outside.
    std::error_code ec;
    const fs::path r = fs::weakly_canonical(root, ec);
    if (ec) return false;
    const fs::path f = fs::weakly_canonical(file, ec);
    if (ec) return false;
    // Compared folder by folder, not as strings: "/x/assets2/a.json" begins with the text
    // "/x/assets" but differs in its second folder.
    auto ri = r.begin(), fi = f.begin();
    for (; ri != r.end(); ++ri, ++fi)
        if (fi == f.end() || *ri != *fi) return false;
    return true;
}

// Turns a byte position into the line and column an editor shows. `text` must be the same text the
// parser was given, after the byte-order mark is removed, or the count is off.
std::string LineColumn(std::string_view text, size_t byte) {
    // nlohmann reports the 1-based position of the last byte read.
    size_t line = 1, col = 1;
    const size_t end = std::min(byte > 0 ? byte - 1 : 0, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            // UTF-8 continuation bytes (10xxxxxx) are skipped below, so a letter of several bytes
            // advances the column by one.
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
    // Runs on what is left after the bracketed tag is gone. Messages that don't start with "parse
    // error", such as number overflow, keep the rest of their text.
    if (s.rfind("parse error", 0) == 0)
        if (auto p = s.find(": "); p != std::string::npos) s = s.substr(p + 2);
    return s;
}

// Builds the document from the parser's events (as nlohmann's own DOM
// builder does) and checks on the way what the plain parser lets through:
// nesting depth, duplicate keys and the size of one object. The JSON path of
// the place being parsed is kept for the messages.
class DomBuilder {
public:
    // Writes straight into `root`, which must stay where it is during the parse because frames_
    // points into it.
    explicit DomBuilder(Json& root) : root_(root) {}

    // The parser's callbacks: returning false stops the parse. Scalars and opened containers both
    // go through Place, so the choice of where a value lands is made in one spot.
    bool null() { return Value(Json(nullptr)); }
    bool boolean(bool v) { return Value(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return Value(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Value(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return Value(Json(v)); }
    bool string(std::string& v) { return Value(Json(std::move(v))); }
    bool binary(Json::binary_t&) { return Abort("binary values are not JSON text"); }

    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    // Called before the key's value arrives. Appends the key with a null value and points slot_ at
    // it; the next value event fills that slot through Place.
    bool key(std::string& k) {
        Frame& f = frames_.back();
        auto& map = f.value->get_ref<Json::object_t&>();
        // Tested before the duplicate check: with 4096 keys stored, the next key is refused
        // whether or not it is new.
        if (map.size() >= kMaxObjectKeys)
            return Abort("more than " + std::to_string(kMaxObjectKeys) + " keys in one object", &k);
        // The object itself finds keys by a scan, so a duplicate test by lookup
        // would cost the square of its size; small objects scan, larger ones
        // keep a hash set of their keys.
        bool duplicate = false;
        if (map.size() < kScanKeys) {
            duplicate = std::any_of(map.begin(), map.end(), [&](const auto& kv) { return kv.first == k; });
        } else {
            // Built when the 17th key arrives and seeded with the 16 already stored. From then on
            // the insert below both tests a key and records it, so later keys must not bypass it.
            if (!f.keys) {
                f.keys = std::make_unique<std::unordered_set<std::string>>();
                f.keys->reserve(2 * kScanKeys);
                for (const auto& kv : map) f.keys->insert(kv.first);
            }
            duplicate = !f.keys->insert(k).second;
        }
        if (duplicate) return Abort("duplicate key \"" + k + "\" (each key once per object)", &k);
        // Appends through the underlying vector, because ordered_map's own insertion would scan
        // for the key again. That is valid only because the duplicate test has just passed.
        auto& items = static_cast<Json::object_t::Container&>(map);
        items.emplace_back(std::move(k), Json());
        // Valid until the next append to this object, which may move its entries; by then the
        // value has been filled in.
        slot_ = &items.back().second;
        return true;
    }

    // Also receives number overflow, not just bad syntax. The text is copied because the exception
    // belongs to the parser.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
        syntaxError_ = true;
        byte_ = position;
        what_ = e.what();
        return false;
    }

    bool syntaxError() const { return syntaxError_; }
    size_t byte() const { return byte_; }
    const std::string& what() const { return what_; }
    const std::string& abortPath() const { return abortPath_; }
    const std::string& abortMessage() const { return abortMessage_; }

private:
    // Objects up to this many keys find a duplicate by scanning.
    static constexpr size_t kScanKeys = 16;
    // One open object or array. `value` points into the parent container, which gets no new
    // element until this frame is closed, so the pointer holds.
    struct Frame {
        Json* value;
        size_t index = 0;                                      // arrays: elements so far
        std::unique_ptr<std::unordered_set<std::string>> keys;  // large objects: their keys
    };

    // Puts a value where the parse stands: at the root, at the end of the open array, or in the
    // slot of the last key. Returns its final address, which Open needs for the new frame.
    Json* Place(Json&& v) {
        if (frames_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Frame& f = frames_.back();
        if (f.value->is_array()) {
            ++f.index;
            f.value->push_back(std::move(v));
            return &f.value->back();
        }
        *slot_ = std::move(v);
        return slot_;
    }
    bool Value(Json&& v) {
        Place(std::move(v));
        return true;
    }
    bool Open(Json&& empty) {
        // Checked before placing: with 200 containers open, the 201st is refused and is not added
        // to the document.
        if (frames_.size() >= size_t(kMaxJsonDepth))
            return Abort("nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        Json* at = Place(std::move(empty));
        frames_.push_back({at, 0, nullptr});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        return true;
    }
    // `key`: the key being read in the innermost object (not stored in it yet).
    bool Abort(std::string message, const std::string* key = nullptr) {
        // Joins the open frames from the outside in. For {"a":[{"b":1,"b":2}]} the root gives "a",
        // the list has counted 1 element and gives "[0]", and the inner object gives the offending
        // key: "a[0].b".
        std::string p;
        for (size_t i = 0; i < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            const bool innermost = i + 1 == frames_.size();
            if (f.value->is_object()) {
                const auto& map = f.value->get_ref<const Json::object_t&>();
                const std::string* k = innermost && key ? key : map.empty() ? nullptr : &map.back().first;
                if (!k) continue;
                if (!p.empty()) p += '.';
                p += *k;
            } else {
                // Outer lists hold the element being parsed; the innermost one is about to get its next.
                const size_t at = !innermost && f.index > 0 ? f.index - 1 : f.index;
                p += "[" + std::to_string(at) + "]";
            }
        }
        abortPath_ = std::move(p);
        abortMessage_ = std::move(message);
        return false;
    }

    Json& root_;
    std::vector<Frame> frames_;
    Json* slot_ = nullptr;
    bool syntaxError_ = false;
    size_t byte_ = 0;
    std::string what_, abortPath_, abortMessage_;
};

}  // namespace

// Encoding checks come before the parser so that they get a message of their own. When one of them
// fails `out` is left as it was; when the parse fails it is reset to null.
bool ParseAssetJson(std::string_view text, Json& out, ParseFailure& failure) {
    failure = {};
    if (text.size() > kMaxAssetFileBytes) {
        failure.message = "file is larger than " + std::to_string(kMaxAssetFileBytes >> 20) + " MB";
        return false;
    }
    auto starts = [&](std::string_view p) { return text.substr(0, p.size()) == p; };
    // UTF-32 must be tested before UTF-16, since the little-endian mark FF FE 00 00 begins with
    // the UTF-16 mark FF FE. The explicit length 4 keeps the zero bytes, at which a plain literal
    // would end.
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
    // Built in a local, so `out` does not receive a half-read document.
    Json doc;
    DomBuilder dom(doc);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &dom);
    } catch (const Json::exception& e) {
        // A parser that throws instead of calling parse_error (number overflow, ...).
        failure.message = CleanText(StripJsonPrefix(e.what()));
        out = Json();
        return false;
    }
    if (ok) {
        out = std::move(doc);
        return true;
    }
    // A false result has two sources: the parser's own error, located by line and column, or a
    // limit refused by DomBuilder, located by JSON path.
    if (dom.syntaxError()) {
        std::string why = CleanText(StripJsonPrefix(dom.what()));
        if (why.find("UTF-8") != std::string::npos) why += " (save the file as UTF-8)";
        // out_of_range errors (number overflow) carry no position of their own.
        failure.message = dom.what().find("parse_error") != std::string::npos ? LineColumn(text, dom.byte()) + ": " + why : why;
    } else {
        failure.path = CleanText(dom.abortPath());
        failure.message = CleanText(dom.abortMessage());
    }
    out = Json();
    return false;
}

// The path's spelling is checked before the disk is touched. A link that leads out of the root
// counts as not existing, in line with ReadAssetJson refusing it.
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
    // The checks above give the messages; the opener makes sure that what is
    // read is still a regular file under the bound (never a FIFO swapped in).
    std::string text, why;
    if (ReadFileBounded(p.string(), kMaxAssetFileBytes, text, why) != FileStatus::Ok) {
        failure.message = why.substr(p.string().size() + 2);
        return false;
    }
    return ParseAssetJson(text, out, failure);
}

}  // namespace platform::assets
