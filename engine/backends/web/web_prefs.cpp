// Settings in local storage. Each change is written at once (local storage is synchronous and
// survives a reload or a closed tab), so nothing waits for a page-close event that browsers do
// not promise to deliver. Values are stored typed ("i:3", "f:0.5", "s:text") under "mower:KEY".
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/backends/web/web_app.h"
#include "platform/log.h"

namespace mower {

namespace {

// clang-format off
EM_JS(int, mower_js_store_set, (const char* key, const char* value), {
    try { localStorage.setItem("mower:" + UTF8ToString(key), UTF8ToString(value)); return 1; }
    catch (e) { return 0; }
});
// Reports nothing back: if the browser blocks storage, the exception is swallowed and the entry
// may stay.
EM_JS(void, mower_js_store_remove, (const char* key), {
    try { localStorage.removeItem("mower:" + UTF8ToString(key)); } catch (e) {}
});
EM_JS(void, mower_js_store_clear, (), {
    try {
        // Keys are collected first because removing one shifts the indexes of the rest. Deleting
        // entry 0 of a, b, c inside the loop would move b to 0 while i goes on to 1, and b would
        // be skipped.
        var gone = [];
        for (var i = 0; i < localStorage.length; ++i) {
            var k = localStorage.key(i);
            if (k.indexOf("mower:") === 0) gone.push(k);
        }
        gone.forEach(function(k) { localStorage.removeItem(k); });
    } catch (e) {}
});
// Every stored entry as "key\u0001value\u0002...".
EM_JS(char*, mower_js_store_all, (), {
    var out = "";
    try {
        // If storage throws part way, the entries gathered so far are still returned. The text is
        // allocated on the C heap, and the caller must free it.
        for (var i = 0; i < localStorage.length; ++i) {
            var k = localStorage.key(i);
            if (k.indexOf("mower:") === 0) out += k.substring(6) + "\u0001" + localStorage.getItem(k) + "\u0002";
        }
    } catch (e) {}
    return stringToNewUTF8(out);
});
// clang-format on

class WebPrefs final : public IPrefsStore {
public:
    // Reads storage once; after this the getters answer from mem_ alone. For the record
    // "volume\x01f:0.5\x02", sep is 6 and end is 12, so the key is "volume", the value is the 5
    // characters "f:0.5", and the next record starts at 13.
    WebPrefs() : mem_(MakeMemoryPrefs()) {
        char* raw = mower_js_store_all();
        std::string all = raw ? raw : "";
        std::free(raw);
        std::size_t pos = 0, loaded = 0;
        while (pos < all.size()) {
            std::size_t sep = all.find('\x01', pos), end = all.find('\x02', pos);
            // A record without both marks in order ends the loading, since the start of the next
            // one is no longer certain. Settings already read are kept.
            if (sep == std::string::npos || end == std::string::npos || sep > end) break;
            std::string key = all.substr(pos, sep - pos), value = all.substr(sep + 1, end - sep - 1);
            // Moved on before the value is checked, so that the continue below goes to the next
            // record instead of repeating this one.
            pos = end + 1;
            // The shortest valid value is a bare tag: "s:" is an empty string, while "3" is
            // skipped.
            if (value.size() < 2 || value[1] != ':') {
                Log::Error("web store: ignoring an unreadable entry for " + key);
                continue;
            }
            std::string body = value.substr(2);
            if (value[0] == 'i')
                mem_->SetInt(key, int(std::strtol(body.c_str(), nullptr, 10)));
            else if (value[0] == 'f')
                mem_->SetFloat(key, std::strtof(body.c_str(), nullptr));
            else
                mem_->SetString(key, body);
            ++loaded;
        }
        Log::Info("web store: " + std::to_string(loaded) + " settings loaded");
    }

    // Memory is set before storage, here and in the other setters, so the new value can be read
    // back even when the write fails.
    void SetInt(std::string_view key, int value) override {
        mem_->SetInt(key, value);
        Write(key, "i:" + std::to_string(value));
    }
    void SetFloat(std::string_view key, float value) override {
        mem_->SetFloat(key, value);
        char text[32];
        // Nine significant digits bring back exactly the same float: 0.1f is stored as
        // "f:0.100000001".
        std::snprintf(text, sizeof text, "f:%.9g", double(value));
        Write(key, text);
    }
    void SetString(std::string_view key, std::string_view value) override {
        mem_->SetString(key, value);
        Write(key, "s:" + std::string(value));
    }
    int GetInt(std::string_view key, int fallback) const override { return mem_->GetInt(key, fallback); }
    float GetFloat(std::string_view key, float fallback) const override {
        return mem_->GetFloat(key, fallback);
    }
    std::string GetString(std::string_view key, std::string_view fallback) const override {
        return mem_->GetString(key, fallback);
    }
    bool HasKey(std::string_view key) const override { return mem_->HasKey(key); }
    void DeleteKey(std::string_view key) override {
        mem_->DeleteKey(key);
        // A string_view need not end in a zero byte, which the JavaScript side relies on to find
        // the end of the key.
        mower_js_store_remove(std::string(key).c_str());
    }
    void DeleteAll() override {
        mem_->DeleteAll();
        mower_js_store_clear();
    }
    void Save() override {}  // every change is already written
    std::size_t Unsaved() const override { return failed_; }

private:
    // Expects the value with its type tag already in front; the constructor uses that tag to
    // choose the setter on the next start.
    void Write(std::string_view key, const std::string& value) {
        if (!mower_js_store_set(std::string(key).c_str(), value.c_str())) {
            // Quota exceeded or storage turned off: the value lives for this session only.
            ++failed_;
            Log::Error("web store: could not write " + std::string(key) + " (storage full or blocked)");
        }
    }
    std::unique_ptr<IPrefsStore> mem_;
    // Counts failed writes, not settings: the same key failing twice adds 2, and a later success
    // takes nothing off.
    std::size_t failed_ = 0;
};

}  // namespace

std::unique_ptr<IPrefsStore> MakeWebPrefs() {
    return std::make_unique<WebPrefs>();
}

}  // namespace mower
