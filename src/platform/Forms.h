// The loaded windows: each kind is loaded on first use, found by caption or tag, and unloaded
// (destroyed) on request.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Controls.h"

namespace hovk {

class Forms {
public:
    // The form of type F, made by `make` on first use.
    template <class F, class Make>
    F& Get(Make&& make) {
        auto it = slots_.find(std::type_index(typeid(F)));
        if (it != slots_.end()) return static_cast<F&>(*it->second);
        std::unique_ptr<F> made = make();
        F& form = *made;
        order_.push_back(&form);
        slots_.emplace(std::type_index(typeid(F)), std::move(made));
        return form;
    }

    // The same, and `load` runs on a form it made once the form is in place: a form's own load
    // handler, which may look the form up again.
    template <class F, class Make, class Load>
    F& Get(Make&& make, Load&& load) {
        bool made = false;
        F& form = Get<F>([&] {
            made = true;
            return make();
        });
        if (made) load(form);
        return form;
    }

    template <class F>
    F* Find() {
        auto it = slots_.find(std::type_index(typeid(F)));
        return it == slots_.end() ? nullptr : static_cast<F*>(it->second.get());
    }

    template <class F>
    bool IsLoaded() const { return slots_.count(std::type_index(typeid(F))) != 0; }
    // Hides the form of type F when it is loaded; one that is not stays unloaded.
    template <class F>
    void HideIfLoaded() {
        if (F* form = Find<F>()) form->Hide();
    }

    // Destroys the form; its OnUnload runs first. Returns false when it was not loaded.
    template <class F>
    bool Unload() { return UnloadSlot(std::type_index(typeid(F))); }

    // Forms not tied to one type (speech bubbles, one per seat).
    void Adopt(std::unique_ptr<Form> form);
    bool UnloadForm(Form* form);

    // Every loaded form, in load order.
    const std::vector<Form*>& All() const { return order_; }
    Form* FindByCaption(std::string_view caption) const;
    Form* FindByTag(std::string_view tag) const;
    // Unloads everything, newest first.
    void UnloadAll();

private:
    bool UnloadSlot(std::type_index type);
    std::unordered_map<std::type_index, std::unique_ptr<Form>> slots_;
    std::vector<std::unique_ptr<Form>> adopted_;
    std::vector<Form*> order_;
};

}  // namespace hovk
