// The window of a web view: empty until the view's first navigation, which loads the
// web-page module; then the module's page inside it. Internal to the platform.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/FormWindow.h"
#include "platform/WebPage.h"

namespace hovk::view {

// Where the module is looked for: the program's folder.
std::string WebPageModulePath();

class WebSurface : public QWidget, public ControlMirror {
public:
    WebSurface(FormWindow* form_window, const WebView* web_view, QWidget* parent);
    ~WebSurface() override;
    // Loads the address of every navigation the model asked for since the last sync.
    void SyncFrom(const Control& control) override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Load(const std::string& url);
    void Loaded(const QString& url);
    void Failed(const QString& url, int status);
    bool InUse() const;

    FormWindow* form_window_;
    const Control* control_;  // identity only, as with the other mirrors
    uint64_t navigations_ = 0;
    std::unique_ptr<WebPage> page_;
};

}  // namespace hovk::view
