// The classes of the cooking levels that scene files may name.
#pragma once

namespace game {
void RegisterCookingComponents();
}
