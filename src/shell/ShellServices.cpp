// The shell's frame, web pages and quit dialog join with the shell code.
#include "shell/ShellServices.h"

#include "core/MainWindow.h"
#include "shell/ShellForms.h"

namespace hovk {

void ShowWaitingPage(Client& client, const std::string& url) {
    WebView& page = client.Main().WebBrowser2;
    page.Navigate(url);
    page.ZOrder(0);
    page.SetVisible(true);
}

void HideWaitingPage(Client& client) { client.Main().WebBrowser2.SetVisible(false); }
void UnloadQuitDialogIfShown(Client& client) {
    const FrmExitForm* dialog = client.forms.Find<FrmExitForm>();
    if (dialog && dialog->Visible()) client.forms.Unload<FrmExitForm>();
}

}  // namespace hovk
