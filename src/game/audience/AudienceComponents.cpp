#include "game/audience/AudienceComponents.h"

namespace game {

void RegisterAudienceComponents() {}

}  // namespace game
