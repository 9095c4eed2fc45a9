// A running world with every engine service, and the order of its frame.
#pragma once
#include <memory>

#include "engine/audio/AudioDevice.h"
#include "engine/core/World.h"

namespace engine {

// Makes the world, the services it hands out (tweens, the sound device, the
// advertising kit, physics) and installs the frame's steps in their order.
// The sound plays through the device given (the desktop's sound card);
// without one, through the silent device.
std::unique_ptr<World> MakeWorld(WorldConfig config, std::unique_ptr<AudioDevice> audio = nullptr);

}  // namespace engine
