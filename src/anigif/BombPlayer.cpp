// Until the animated-GIF control joins the table, nothing ever plays and there is nothing to
// place or empty.
#include "anigif/BombPlayer.h"

namespace hovk {

int16_t BombPlayerAction(Client&) { return 0; }
void SetBombPlayerVisible(Client&, bool) {}
void MoveBombPlayer(Client&, float, float, float, float) {}
void ClearBombPlayerAnimation(Client&) {}

}  // namespace hovk
