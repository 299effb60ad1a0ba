// Until the animated-GIF control joins the table, nothing ever plays.
#include "anigif/BombPlayer.h"

namespace hovk {

int16_t BombPlayerAction(Client&) { return 0; }

}  // namespace hovk
