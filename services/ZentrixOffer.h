// The cross-promotion offers: one record per form (the start screen's pulsing icon and the
// full-screen panel), class-level, filled by the loaders from the promotion server's answer, and
// the listener interfaces a host may register to hear about loads, failures and closes.
// The game registers no listener. Main thread only.
#pragma once

#include <string>

namespace mower {

// One offer: what the server answered for the network id in `key`.
template <class Form>
class ZentrixOfferRecord {
public:
    static inline std::string key;       // the network id the offer was requested with
    static inline std::string name;      // the caption: the panel's header
    static inline std::string imageURL;  // the offer's picture
    static inline std::string gameURL;   // opened by the download button
    static inline std::string _sprite;   // the downloaded picture's sprite name, "" until it arrived

    static const std::string& Key() { return key; }
    static const std::string& Name() { return name; }
    static const std::string& ImageURL() { return imageURL; }
    static const std::string& GameURL() { return gameURL; }
    static const std::string& sprite() { return _sprite; }
    // Back to "never requested" (tests, a new run).
    static void Clear();
};

class ZentrixAdIcon : public ZentrixOfferRecord<ZentrixAdIcon> {};  // the icon form's offer
class ZentrixAd : public ZentrixOfferRecord<ZentrixAd> {};          // the full-screen form's offer

class IZentrixAdsListener {
public:
    virtual ~IZentrixAdsListener() = default;
    virtual void onLoad() = 0;
    virtual void onFail() = 0;
    virtual void onClose() = 0;
};

class IZentrixAdsListenerIcon {
public:
    virtual ~IZentrixAdsListenerIcon() = default;
    virtual void onLoad() = 0;
    virtual void onFail() = 0;
    virtual void onClose() = 0;
};

}  // namespace mower
