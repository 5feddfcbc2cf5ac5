// promo_server: a local cross-promotion server for development and tests. It answers the game's
// offer requests from a folder (offers.json and pictures/), records click reports, and can be
// told to misbehave so that every failure path of the client can be seen:
//
//   promo_server [--port N] [--dir DIR] [--mode MODE] [--delay-ms MS]
//
// MODE: ok (default), slow (every answer waits --delay-ms, default 5000), error (500 for offers),
// notjson (an offer body that is not JSON), badmembers (JSON whose members are not texts),
// missingimage (an offer without "image"), brokenpicture (a picture that does not decode),
// hugepicture (a picture larger than the game accepts), badredirect (offers redirect to a
// non-http address). The mode can also be changed while running: GET /_control/mode/MODE.
// GET /_clicks lists the click reports received so far, one per line.
// It listens on 127.0.0.1 only; --port 0 picks a free port. Pages served from this machine may
// read its answers from a browser (CORS for loopback origins only). The first line on standard
// output is "promo_server listening on http://127.0.0.1:PORT/".
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::set<std::string> kModes = {"ok",         "slow",         "error",         "notjson",
                                      "badmembers", "missingimage", "brokenpicture", "hugepicture",
                                      "badredirect"};

struct State {
    std::mutex lock;
    std::string mode = "ok";
    int delayMs = 5000;
    std::vector<std::string> clicks;
    json offers;
    fs::path pictures;
    std::string self;  // http://127.0.0.1:PORT
};

httplib::Server* gServer = nullptr;

void Stop(int) {
    if (gServer) gServer->stop();
}

std::string ReadFile(const fs::path& p, bool& ok) {
    std::ifstream in(p, std::ios::binary);
    ok = bool(in);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// The offer of `id` in `lang`, with "{server}" filled in; null when there is none.
json OfferFor(State& st, const std::string& id, const std::string& lang) {
    const json* byId = nullptr;
    if (st.offers.contains(id))
        byId = &st.offers[id];
    else if (st.offers.contains("*"))
        byId = &st.offers["*"];
    if (!byId || !byId->is_object() || !byId->contains(lang)) return nullptr;
    json offer = (*byId)[lang];
    for (auto& [key, value] : offer.items())
        if (value.is_string()) value = Replace(value.get<std::string>(), "{server}", st.self);
    return offer;
}

void Delay(State& st) {
    int ms;
    {
        std::lock_guard<std::mutex> g(st.lock);
        if (st.mode != "slow") return;
        ms = st.delayMs;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// "http://127.0.0.1[:PORT]", "http://localhost[:PORT]" or "http://[::1][:PORT]": a page served from
// this machine, such as the browser build under test.
bool IsLoopbackOrigin(const std::string& origin) {
    for (const char* host : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
        const std::string h = host;
        if (origin.compare(0, h.size(), h) != 0) continue;
        std::string rest = origin.substr(h.size());
        if (rest.empty()) return true;
        return rest.size() > 1 && rest.size() <= 6 && rest[0] == ':' &&
               rest.find_first_not_of("0123456789", 1) == std::string::npos;
    }
    return false;
}

std::string Mode(State& st) {
    std::lock_guard<std::mutex> g(st.lock);
    return st.mode;
}

}  // namespace

int main(int argc, char** argv) {
    State st;
    int port = 8765;
    fs::path dir = PROMO_DEFAULT_DIR;
    if (const char* src = std::getenv("PROMO_SERVER_DIR")) dir = src;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "promo_server: " << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        try {
            if (a == "--port")
                port = std::stoi(value());
            else if (a == "--dir")
                dir = value();
            else if (a == "--mode")
                st.mode = value();
            else if (a == "--delay-ms")
                st.delayMs = std::stoi(value());
            else {
                std::cerr << "usage: promo_server [--port N] [--dir DIR] [--mode MODE] [--delay-ms MS]\n";
                return 2;
            }
        } catch (const std::exception&) {
            std::cerr << "promo_server: " << a << " needs a number\n";
            return 2;
        }
    }
    if (!kModes.count(st.mode) || port < 0 || port > 65535 || st.delayMs < 0) {
        std::cerr << "promo_server: bad --mode, --port or --delay-ms\n";
        return 2;
    }
    bool ok = false;
    std::string text = ReadFile(dir / "offers.json", ok);
    st.offers = json::parse(text, nullptr, false);
    if (!ok || st.offers.is_discarded() || !st.offers.is_object()) {
        std::cerr << "promo_server: " << (dir / "offers.json").string()
                  << " is missing or not a JSON object\n";
        return 2;
    }
    st.pictures = dir / "pictures";

    httplib::Server server;
    gServer = &server;
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);

    // Offer requests of both forms: api/startscreen/ID/LANG/ and api/games/ID/LANG/.
    server.Get(R"(/api/(startscreen|games)/([^/]+)/(eng|rus)/)",
               [&](const httplib::Request& req, httplib::Response& res) {
                   Delay(st);
                   const std::string mode = Mode(st);
                   if (mode == "error") {
                       res.status = 500;
                       res.set_content("internal error", "text/plain");
                       return;
                   }
                   if (mode == "notjson") {
                       res.set_content("<html>maintenance</html>", "text/html");
                       return;
                   }
                   if (mode == "badredirect") {
                       res.status = 302;
                       res.set_header("Location", "file:///etc/passwd");
                       return;
                   }
                   json offer = OfferFor(st, req.matches[2], req.matches[3]);
                   if (offer.is_null()) {
                       res.status = 404;
                       res.set_content("{}", "application/json");
                       return;
                   }
                   if (mode == "badmembers") offer = {{"caption", 7}, {"image", {"x"}}, {"url", nullptr}};
                   if (mode == "missingimage") offer.erase("image");
                   if (mode == "brokenpicture") offer["image"] = st.self + "/pictures/broken.png";
                   if (mode == "hugepicture") offer["image"] = st.self + "/pictures/huge.png";
                   res.set_content(offer.dump(), "application/json");
               });

    server.Get(R"(/api/(startscreen|games)/([^/]+)/click/)",
               [&](const httplib::Request& req, httplib::Response& res) {
                   Delay(st);
                   const std::string line = std::string(req.matches[1]) + " " + std::string(req.matches[2]);
                   {
                       std::lock_guard<std::mutex> g(st.lock);
                       st.clicks.push_back(line);
                   }
                   std::cout << "click " << line << std::endl;
                   res.set_content("ok", "text/plain");
               });

    server.Get(R"(/pictures/([A-Za-z0-9_.-]+))", [&](const httplib::Request& req, httplib::Response& res) {
        Delay(st);
        const std::string name = req.matches[1];
        bool found = false;
        std::string bytes =
            name.find("..") == std::string::npos ? ReadFile(st.pictures / name, found) : std::string();
        if (!found) {
            res.status = 404;
            return;
        }
        res.set_content(bytes, "image/png");
    });

    server.Get(R"(/_control/mode/([a-z]+))", [&](const httplib::Request& req, httplib::Response& res) {
        const std::string mode = req.matches[1];
        if (!kModes.count(mode)) {
            res.status = 400;
            res.set_content("unknown mode", "text/plain");
            return;
        }
        std::lock_guard<std::mutex> g(st.lock);
        st.mode = mode;
        res.set_content("mode " + mode, "text/plain");
    });

    server.Get("/_clicks", [&](const httplib::Request&, httplib::Response& res) {
        std::lock_guard<std::mutex> g(st.lock);
        std::string all;
        for (const auto& c : st.clicks) all += c + "\n";
        res.set_content(all, "text/plain");
    });

    // The browser build, served from another loopback port, may read the answers (CORS); pages
    // of other sites may not.
    server.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        const std::string origin = req.get_header_value("Origin");
        if (IsLoopbackOrigin(origin)) res.set_header("Access-Control-Allow-Origin", origin);
        res.set_header("Vary", "Origin");
    });

    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                                : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound < 0) {
        std::cerr << "promo_server: cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    st.self = "http://127.0.0.1:" + std::to_string(bound);
    std::cout << "promo_server listening on " << st.self << "/ (mode " << st.mode << ", offers from "
              << dir.string() << ")" << std::endl;
    server.listen_after_bind();
    return 0;
}
