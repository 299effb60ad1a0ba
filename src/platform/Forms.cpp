// The registry of loaded windows.
#include "platform/Forms.h"

#include <algorithm>

namespace hovk {

// The registry owns the form through adopted_, while order_ keeps a bare pointer for lookups. That
// pointer is taken before the move, which leaves `form` null.
void Forms::Adopt(std::unique_ptr<Form> form) {
    order_.push_back(form.get());
    adopted_.push_back(std::move(form));
}

bool Forms::UnloadSlot(std::type_index type) {
    auto it = slots_.find(type);
    if (it == slots_.end()) return false;
    // Take the form out first: an unload handler may look the registry up again.
    std::unique_ptr<Form> form = std::move(it->second);
    slots_.erase(it);
    // Out of order_ before the handler runs, so searches by caption or tag no longer find a form
    // that is going away.
    std::erase(order_, form.get());
    if (form->OnUnload) form->OnUnload();
    form->ReleaseChildren();
    return true;
}

bool Forms::UnloadForm(Form* form) {
    // Returns straight from the loop, because UnloadSlot erases the entry `it` points at.
    for (auto it = slots_.begin(); it != slots_.end(); ++it)
        if (it->second.get() == form) return UnloadSlot(it->first);
    auto it = std::find_if(adopted_.begin(), adopted_.end(), [&](auto& f) { return f.get() == form; });
    if (it == adopted_.end()) return false;
    std::unique_ptr<Form> owned = std::move(*it);
    adopted_.erase(it);
    std::erase(order_, form);
    if (owned->OnUnload) owned->OnUnload();
    owned->ReleaseChildren();
    return true;
}

Form* Forms::FindByCaption(std::string_view caption) const {
    for (Form* f : order_)
        if (f->Caption() == caption) return f;
    return nullptr;
}

Form* Forms::FindByTag(std::string_view tag) const {
    for (Form* f : order_)
        if (f->Tag() == tag) return f;
    return nullptr;
}

// Asks for the newest form afresh each round, since an unload handler may itself load or unload
// forms.
void Forms::UnloadAll() {
    while (!order_.empty()) UnloadForm(order_.back());
}

}  // namespace hovk
