#pragma once

namespace game {
// Makes the live audience's classes (chat, cards, viewers, mood bars) and the
// result-screen extras known to scene files.
void RegisterAudienceComponents();
}  // namespace game
