/*
 * Turns a shared library into a plug-in object the client can call without meeting its exceptions.
 * CreateGuardedPlugin asks a source such as OpenPluginLibrary for the raw object and its release
 * function, then has GuardPlugin wrap the pair in an object that forwards each call. A failure
 * before the wrapper exists comes back as a null pointer with text in `reason`. A throw after that
 * is caught in the wrapper, which writes to standard error once and answers with a zero value or a
 * PluginFault.
 */
#include "results/PluginLoader.h"

#include <dlfcn.h>

#include <cstdio>
#include <type_traits>
#include <utility>

#include "platform/Platform.h"

namespace hovk {
namespace {

using CreateFunction = PropPlugin* (*)(uint32_t);
using DestroyFunction = void (*)(PropPlugin*);

// dlerror returns null when no error is pending, and a std::string must not be built from null,
// hence the fallback. Reading the text also clears it, so ask once per failure.
std::string DlError() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}

// The overrides differ only in the helper they forward through: Strict where the caller has to
// learn of a throw, Call where play goes on without the result. The name passed along is what the
// report and the PluginFault carry.
class GuardedPlugin final : public PropPlugin {
public:
    GuardedPlugin(RawPlugin raw, std::string path) : raw_(std::move(raw)), path_(std::move(path)) {}
    // A destructor is noexcept by default, so a throw leaving it would end the program. An empty
    // `release` is skipped, and the object is then not released.
    ~GuardedPlugin() override {
        try {
            if (raw_.release) raw_.release(raw_.plugin);
        } catch (...) {
            Report("DestroyPropPlugin");
        }
    }

    bool Initdll(const std::string& user_name, const std::string& credential, const std::string& kind,
                 uint64_t host_window, const std::string& product, int16_t display_mode,
                 int16_t props_param) override {
        return Strict("Initdll", [&] {
            return raw_.plugin->Initdll(user_name, credential, kind, host_window, product, display_mode, props_param);
        });
    }
    bool GetBaoInfo(BoxInfo& info) override {
        return Strict("GetBaoInfo", [&] { return raw_.plugin->GetBaoInfo(info); });
    }
    void InitExit(int16_t mode) override {
        Call("InitExit", [&] { raw_.plugin->InitExit(mode); });
    }
    // A throw yields 0, which the caller cannot tell from a 0 the plug-in returned itself.
    int32_t CheckSendBuff() override {
        return Call("CheckSendBuff", [&] { return raw_.plugin->CheckSendBuff(); });
    }
    void GetSendBuff(std::vector<uint8_t>& picture, std::string& text, std::vector<uint8_t>& message,
                     int16_t& kind, std::vector<int32_t>& layout, std::vector<int32_t>& params) override {
        // If the plug-in throws halfway, the output arguments keep whatever it had written by
        // then; Call restores nothing.
        Call("GetSendBuff", [&] { raw_.plugin->GetSendBuff(picture, text, message, kind, layout, params); });
    }
    int32_t GetScoreInfo(std::array<std::string, 4>& prize_texts, std::array<double, 4>& prizes,
                         PrizeAwards& awards) override {
        return Call("GetScoreInfo", [&] { return raw_.plugin->GetScoreInfo(prize_texts, prizes, awards); });
    }
    void InitShowEnd() override {
        Call("InitShowEnd", [&] { raw_.plugin->InitShowEnd(); });
    }
    void InitShowNext(bool next) override {
        Call("InitShowNext", [&] { raw_.plugin->InitShowNext(next); });
    }
    void ShowGif(int16_t which, bool show) override {
        Call("ShowGif", [&] { raw_.plugin->ShowGif(which, show); });
    }
    void Rec_MSG(const WireMessage& message) override {
        Call("Rec_MSG", [&] { raw_.plugin->Rec_MSG(message); });
    }
    bool SetUserinfo(const std::string& display_name, const std::string& account_name, int16_t seat_bit,
                     int16_t position, bool has_credit, uint8_t gender, const std::string& title,
                     const std::string& avatar_code) override {
        return Call("SetUserinfo", [&] {
            return raw_.plugin->SetUserinfo(display_name, account_name, seat_bit, position, has_credit, gender, title,
                                            avatar_code);
        });
    }
    void ClearUser(int16_t position) override {
        Call("ClearUser", [&] { raw_.plugin->ClearUser(position); });
    }
    void Ainit(const std::string& file) override {
        Call("Ainit", [&] { raw_.plugin->Ainit(file); });
    }
    void rec_state(int16_t kind, bool on, int16_t position) override {
        Call("rec_state", [&] { raw_.plugin->rec_state(kind, on, position); });
    }
    void SetKeyDown(int16_t key_code) override {
        Call("SetKeyDown", [&] { raw_.plugin->SetKeyDown(key_code); });
    }
    void setbankstate(int16_t state) override {
        Call("setbankstate", [&] { raw_.plugin->setbankstate(state); });
    }
    bool ShowBwVideo(int16_t position, bool show, int16_t reserved) override {
        return Call("ShowBwVideo", [&] { return raw_.plugin->ShowBwVideo(position, show, reserved); });
    }
    void UpdataMyProp(bool value) override {
        Call("UpdataMyProp", [&] { raw_.plugin->UpdataMyProp(value); });
    }
    void FixBuffPos() override {
        Call("FixBuffPos", [&] { raw_.plugin->FixBuffPos(); });
    }

private:
    // A call whose throw the table shrugs off: it counts as made, with a zero result.
    template <class F>
    auto Call(const char* name, F&& f) -> decltype(f()) {
        // `return f()` is also valid when f returns void. The value-initialised result is not, so
        // `if constexpr` drops it for those calls; int32_t gives 0 and bool gives false.
        try {
            return f();
        } catch (...) {
            Report(name);
            if constexpr (!std::is_void_v<decltype(f())>) return decltype(f()){};
        }
    }
    // A start-up call: its throw ends the start-up.
    template <class F>
    bool Strict(const char* name, F&& f) {
        // Only a throw becomes a PluginFault. A plain false from Initdll or GetBaoInfo passes
        // through as an ordinary answer.
        try {
            return f();
        } catch (...) {
            Report(name);
            throw PluginFault{name};
        }
    }
    // One line for the first failing call: a plug-in that throws on every poll would otherwise
    // flood standard error.
    void Report(const char* name) {
        // The flag belongs to the whole wrapper, not to one method: after CheckSendBuff has
        // thrown, a throw from GetSendBuff is still caught but prints nothing.
        if (reported_) return;
        reported_ = true;
        std::fprintf(stderr, "hovk: plug-in: %s: %s threw\n", OneLine(path_).c_str(), name);
    }

    // The forwarding methods use `plugin` without a null check, so a wrapper must be given a
    // created object; CreateGuardedPlugin checks this first.
    RawPlugin raw_;
    std::string path_;
    bool reported_ = false;
};

}  // namespace

RawPlugin OpenPluginLibrary(const std::string& path, std::string& reason) {
    // RTLD_NOW resolves the library's functions here, so a missing one fails with a reason now and
    // not in the middle of a hand. RTLD_LOCAL keeps its symbols from satisfying those of libraries
    // loaded later.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        reason = DlError();
        return {};
    }
    dlerror();
    auto create = reinterpret_cast<CreateFunction>(dlsym(library, "CreatePropPlugin"));
    auto destroy = reinterpret_cast<DestroyFunction>(dlsym(library, "DestroyPropPlugin"));
    // Both functions are required before anything is created, because an object without its
    // destroy function could not be given back.
    if (!create || !destroy) {
        reason = !create ? "no CreatePropPlugin" : "no DestroyPropPlugin";
        return {};
    }
    PropPlugin* plugin = nullptr;
    try {
        plugin = create(PropPluginInterfaceVersion);
    } catch (...) {
        reason = "CreatePropPlugin threw";
        return {};
    }
    if (!plugin) {
        reason = "CreatePropPlugin refused interface version " + std::to_string(PropPluginInterfaceVersion);
        return {};
    }
    // The object goes back to the library's own function and not to `delete`, since the library
    // may allocate it in its own way.
    return {plugin, destroy};
}

std::unique_ptr<PropPlugin> GuardPlugin(RawPlugin raw, std::string path) {
    return std::make_unique<GuardedPlugin>(std::move(raw), std::move(path));
}

std::unique_ptr<PropPlugin> CreateGuardedPlugin(const PluginSource& source, const std::string& path,
                                                std::string& reason) {
    RawPlugin raw;
    // An empty std::function throws when called, so a missing source also ends here as a failure
    // with a reason.
    try {
        raw = source(path, reason);
    } catch (...) {
        reason = "the plug-in's factory threw";
        return nullptr;
    }
    // `reason` is not cleared beforehand: text the caller left in it would pass for the source's,
    // so pass it in empty.
    if (!raw.plugin) {
        if (reason.empty()) reason = "no plug-in was created";
        return nullptr;
    }
    return GuardPlugin(std::move(raw), path);
}

}  // namespace hovk
