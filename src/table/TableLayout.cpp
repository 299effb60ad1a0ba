// The start-up layout. For now it only creates the control-array elements the rest of the
// program indexes; placing them joins with the table layout.
#include "table/TableLayout.h"

namespace hovk {

void LayoutTablePanels(Client& client) {
    MainWindow& main = client.Main();
    for (int i = 1; i <= 3; ++i) {
        main.Tou.Load(i);
        main.Nid.Load(i);
        main.Cash.Load(i);
        main.Level.Load(i);
        main.OK.Load(i);
    }
    for (int i = 1; i <= 8; ++i) main.AnNiu.Load(i);
}

void LayoutTableIndicators(Client& client) {
    MainWindow& main = client.Main();
    for (int i = 1; i <= 111; ++i) main.MJ_Image.Load(i);
}

}  // namespace hovk
