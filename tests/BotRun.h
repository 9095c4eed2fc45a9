// Starts a shipped level as feast-sim does, with a bot, a seed and a length
// of run; the suites that play whole levels share it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/App.h"

namespace test {

struct BotRun {
  int scene = 1;
  std::string bot;
  uint64_t seed = 1;
  double seconds = -1;  // -1: until 4 s after the result screen
  int bad = -1;         // spoiled ingredients for the cooking bot; -1: its default
};

inline std::unique_ptr<app::App> StartBotRun(const BotRun& run) {
  app::AppConfig config;
  config.options.scene = run.scene;
  config.options.bot = run.bot;
  config.options.seed = run.seed;
  config.options.seconds = run.seconds;
  config.options.bad = run.bad;
  std::string error;
  auto game = app::App::Init(std::move(config), error);
  EXPECT_NE(game, nullptr) << error;
  return game;
}

}  // namespace test
