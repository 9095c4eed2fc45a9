/*
 * Turns a command line into run options and carries out the one job they ask for: help, printing a
 * composed level, checking the build's scenes, or playing a run. Parsing settles first what can be
 * judged without a scene, so a run starts with calls, touches and views in time order and a finger
 * script that makes sense. A run steps the app by a fixed delta until it says it is finished,
 * printing views on the way and the report last. The check builds scenes and the templates they
 * reach but plays no frame of them.
 */
#include "app/Simulator.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>

#include "engine/core/ClassInfo.h"
#include "engine/core/SceneBuilder.h"
#include "game/GameComponents.h"

namespace app {

std::string SimUsage(const std::string& program) {
  return "usage: " + program + " [OPTION]...\n"
         "       " + program + " --check [--content DIR]\n"
         "       " + program + " --compose levels/NAME.json [--content DIR]\n"
         "       " + program + " --help\n";
}

std::string SimOptionsHelp(bool window) {
  std::string help =
      "  --scene N                start at build index N (default: the start-up scene,\n"
      "                           which loads the level saved in the data folder)\n"
      "  --seed S                 the random seed (default 1)\n";
  // The defaults of --seconds and --data differ between the window and the simulator, so these
  // texts come in two forms, chosen by the flag; the rest of the help is shared.
  if (window)
    help +=
        "  --seconds T              stop after T seconds of game time (default: play on\n"
        "                           until Esc; pictures: 10; with a bot: 4 s after the\n"
        "                           level's result screen comes up)\n";
  else
    help +=
        "  --seconds T              stop after T seconds of game time (default 10; with a\n"
        "                           bot, 4 s after the level's result screen comes up)\n"
        "  --frames F               stop after F frames\n";
  help +=
      "  --dt D                   each frame's game time in seconds, 0.0001 to 1\n"
      "                           (default 1/60)\n"
      "  --tap X,Y@T              press and release at X,Y of the 540x960 portrait\n"
      "                           screen at game time T (may be given again)\n"
      "  --press X,Y@T            put the finger down at X,Y at game time T\n"
      "  --move X,Y@T             the finger, still down, is at X,Y at game time T; it\n"
      "                           moves in a straight line from one point to the next\n"
      "  --release X,Y@T          lift the finger at X,Y at game time T. A drag is a\n"
      "                           press, moves and a release; each may be given again,\n"
      "                           one finger at a time\n"
      "  --view T                 at game time T print one line for each thing on the\n"
      "                           screen a player can touch or read (may be given again):\n"
      "                             view TIME KIND \"NAME\" LEFT,TOP WIDTHxHEIGHT at X,Y [FLAGS]\n"
      "                           KIND is food, shelf, tool, button, panel or card; NAME\n"
      "                           a food's or tool's name, a button's caption or a card's\n"
      "                           words (a quote in it as \\\"); the rectangle and the point\n"
      "                           a finger presses are in points of the 540x960 screen\n"
      "                           (origin top left); FLAGS: liked (a food the streamer\n"
      "                           likes), spoiled (a shelf food with the green haze),\n"
      "                           locked (takes no press now), request, right, wrong (a\n"
      "                           card that asks for a food, judged right or wrong)\n"
      "  --call Class.Operation@T call an operation of the scene by name at game time T\n"
      "                           (may be given again), e.g. GameManager.StartGame@0\n"
      "  --bot good|wrong|idle|random|finger\n"
      "                           let a bot play: the right foods, the wrong ones,\n"
      "                           nothing, random taps, or a clumsy person's finger\n"
      "                           (off-target taps, wobbly drags over the foods)\n"
      "  --bad N                  on a cooking level the good bot chooses N spoiled\n"
      "                           ingredients (0 to 3; the wrong bot chooses three)\n";
  if (window)
    help +=
        "  --data DIR               the folder of the store and analytics (default: the\n"
        "                           player's, $XDG_DATA_HOME/feast-live or\n"
        "                           ~/.local/share/feast-live; pictures: a fresh one)\n";
  else
    help +=
        "  --data DIR               the folder of the store and analytics (default: a\n"
        "                           fresh temporary folder)\n";
  help +=
      "  --content DIR            the game's content (default: the shipped content)\n"
      "  --log                    print the game's log, each line with its game time\n"
      "  --hash                   end with the fingerprint of the run (a hash of every\n"
      "                           object, transform, field and the random generator)\n"
      "  --counts                 end with the most objects, tweens, routines and\n"
      "                           scheduled calls the run held at once\n"
      "  --check                  load every scene of the build, report every problem\n"
      "  --compose FILE           print the scene a level file of the content makes\n"
      "  --help                   print this help\n";
  return help;
}

std::string SimHelp() {
  return SimUsage("feast-sim") +
         "Runs the game without a window, from a scene, a seed and a script of taps\n"
         "and calls, and ends with one result line.\n\n" +
         SimOptionsHelp(false);
}

namespace {

// The shortest frame a run takes: 10,000 frames a second of game time.
constexpr float kMinDt = 1e-4f;

// The number must fill the whole string: for "1.5x" strtod stops at the x, short of the end, and
// the result is false. The finite test turns away "inf" and "nan", which strtod reads, and
// "1e999", which overflows to infinity. The output may be written even when the result is false,
// so callers use it only after true.
bool ParseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size() && std::isfinite(out);
}

// Decimal only: "010" is ten, and "0x10" stops at the x and fails. strtoll tells of overflow
// through errno and does not clear it on success, so it is set to 0 first; a value left by an
// earlier call would otherwise refuse a good number.
bool ParseInt(const std::string& s, long long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(s.c_str(), &end, 10);
  return end == s.c_str() + s.size() && errno == 0;
}

// One finger: it goes down, moves and lifts, in time order; a press while it
// is down, or a move or a release while it is up, is an error.
bool FingerScriptFits(const std::vector<TimedTouch>& touches, std::string& error) {
  // The press now holding the finger down, or null while it is up. It points into the list rather
  // than copying, and is kept so that a second press can quote the option that came first.
  const TimedTouch* down = nullptr;
  for (const TimedTouch& t : touches) {
    if (t.kind == TimedTouch::Kind::Press) {
      if (down) {
        error = t.option + ": the finger is already down (" + down->option +
                "); lift it first with --release (one finger plays)";
        return false;
      }
      // With --press at 0.5, --tap at 1 and --release at 2, the tap's own press finds the finger
      // held here and is refused, naming the --press.
      down = &t;
    } else if (!down) {
      error = t.option + ": the finger is not down then; a drag starts with --press";
      return false;
    } else if (t.kind == TimedTouch::Kind::Release) {
      down = nullptr;
    }
  }
  return true;
}

}  // namespace

// Fills the options as it reads, so after false they may be partly set. A single-valued option
// given twice keeps its last value, while touches, calls and views add up. The components are
// registered first because --call looks its class up in the registry.
bool ParseSimArgs(const std::vector<std::string>& args, SimOptions& o, std::string& error) {
  RegisterComponents();
  std::vector<TimedTouch> touches;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as the value and moves the loop's index past it, so it is not read
    // again as an option. A value that looks like an option is still taken: in "--scene --log" the
    // scene is "--log", which the number test then refuses.
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--log") {
      o.log = true;
    } else if (a == "--check") {
      o.check = true;
    } else if (a == "--counts") {
      o.counts = true;
    } else if (a == "--hash") {
      o.hash = true;
    } else if (a == "--scene" || a == "--seed" || a == "--frames") {
      if (!value(v)) return false;
      long long n;
      if (!ParseInt(v, n) || n < 0) {
        error = a + " takes a whole number of 0 or more, not \"" + v + "\"";
        return false;
      }
      if (a == "--scene") {
        // Keeps the number well inside an int before the cast below. It does not show that such a
        // scene exists; that is left to the loading.
        if (n > 100000) {
          error = "--scene " + v + " is not a build index";
          return false;
        }
        o.scene = int(n);
      } else if (a == "--seed") {
        o.seed = uint64_t(n);
      } else {
        o.frames = long(n);
      }
    } else if (a == "--seconds") {
      if (!value(v)) return false;
      double d;
      if (!ParseNumber(v, d) || d < 0) {
        error = "--seconds takes a number of seconds, 0 or more, not \"" + v + "\"";
        return false;
      }
      o.seconds = d;
    } else if (a == "--dt") {
      // Checked as the float the frame gets: a delta that rounds to nothing
      // (or nearly) would never bring the run to its end.
      if (!value(v)) return false;
      double d;
      // The given value and the limit are both rounded to float before they are compared, so
      // 0.0001 itself passes, and 1.00000001, which rounds to 1, does too.
      if (!ParseNumber(v, d) || !(float(d) >= kMinDt && float(d) <= 1)) {
        error = "--dt takes a number of seconds from 0.0001 to 1, not \"" + v + "\"";
        return false;
      }
      o.dt = float(d);
    } else if (a == "--tap" || a == "--press" || a == "--move" || a == "--release") {
      if (!value(v)) return false;
      size_t comma = v.find(','), at = v.find('@');
      double x, y, t;
      if (comma == std::string::npos || at == std::string::npos || at < comma ||
          !ParseNumber(v.substr(0, comma), x) || !ParseNumber(v.substr(comma + 1, at - comma - 1), y) ||
          !ParseNumber(v.substr(at + 1), t) || t < 0) {
        error = a + " takes X,Y@T (screen pixels and a game time), not \"" + v + "\"";
        return false;
      }
      // The edges themselves count as on the screen; only points beyond them are refused.
      if (x < 0 || x > engine::kScreenWidth || y < 0 || y > engine::kScreenHeight) {
        error = a + " " + v + " is outside the 540x960 screen";
        return false;
      }
      using Kind = TimedTouch::Kind;
      const std::string option = a + " " + v;
      if (a == "--tap") {
        // A tap becomes a press and a release at the same time. Their order in the list is all
        // that tells which comes first, so the press must be added first and the later sort must
        // be a stable one.
        touches.push_back({Kind::Press, float(x), float(y), t, option});
        touches.push_back({Kind::Release, float(x), float(y), t, option});
      } else {
        touches.push_back({a == "--press" ? Kind::Press : a == "--move" ? Kind::Move : Kind::Release, float(x), float(y),
                           t, option});
      }
    } else if (a == "--view") {
      if (!value(v)) return false;
      double t;
      if (!ParseNumber(v, t) || t < 0) {
        error = "--view takes a game time in seconds (0 or more), not \"" + v + "\"";
        return false;
      }
      o.views.push_back(t);
    } else if (a == "--call") {
      if (!value(v)) return false;
      size_t dot = v.find('.'), at = v.find('@');
      double t;
      // For "GameManager.StartGame@0" the dot is at 11 and the @ at 21, giving the class
      // "GameManager" and the 21 - 11 - 1 = 9 letters "StartGame". The first dot is the one that
      // counts, so a time such as 0.5 after the @ does no harm; with no dot before the @, the dot
      // of the time comes too late and the call is refused.
      if (dot == std::string::npos || at == std::string::npos || at < dot || !ParseNumber(v.substr(at + 1), t) ||
          t < 0) {
        error = "--call takes Class.Operation@T, not \"" + v + "\"";
        return false;
      }
      TimedCall call{v.substr(0, dot), v.substr(dot + 1, at - dot - 1), t};
      // Class and operation are looked up now, so a misspelt name stops the program before a run
      // begins. Whether the scene holds an object of that class is not known here.
      const engine::ClassInfoBase* info = engine::ComponentRegistry::Find(call.className);
      if (!info) {
        error = "--call " + v + ": there is no class \"" + call.className + "\"";
        return false;
      }
      if (!info->FindCall(call.operation)) {
        error = "--call " + v + ": " + call.className + " has no operation \"" + call.operation + "\"";
        return false;
      }
      o.calls.push_back(call);
    } else if (a == "--bad") {
      double n;
      if (!value(v)) return false;
      // Read as a number and then held to whole ones, so "2.0" is taken and "1.5" is not.
      if (!ParseNumber(v, n) || n < 0 || n > 3 || n != std::floor(n)) {
        error = "--bad takes a whole number from 0 to 3, not \"" + v + "\"";
        return false;
      }
      o.bad = int(n);
    } else if (a == "--compose") {
      if (!value(v)) return false;
      o.compose = v;
    } else if (a == "--data" || a == "--content" || a == "--bot") {
      if (!value(v)) return false;
      // An empty bot name means no bot below, and an empty content folder means the shipped one,
      // so an empty value would quietly act as if the option had not been given.
      if (v.empty()) {
        error = a + " needs a value";
        return false;
      }
      if (a == "--data") o.dataDir = v;
      else if (a == "--content") o.contentDir = v;
      else o.bot = v;
    } else {
      error = "unknown argument \"" + a + "\"";
      return false;
    }
  }
  // A value below 0 stands for not given, which the parser can't produce from an argument; 0
  // counts as given. The rules from here on concern several options together, so they wait until
  // all arguments are read and do not depend on their order.
  if (o.seconds >= 0 && o.frames >= 0) {
    error = "give --seconds or --frames, not both";
    return false;
  }
  // Must come before the two tests below: --bad alone picks the good bot, and they then see that
  // name.
  if (o.bad >= 0 && o.bot.empty()) o.bot = "good";
  if (o.bad >= 0 && o.bot != "good" && o.bot != "wrong") {
    error = "--bad goes with --bot good or --bot wrong, not --bot " + o.bot;
    return false;
  }
  if (!o.bot.empty() && !Bot::Exists(o.bot)) {
    error = "--bot " + o.bot + ": there is no such bot (good, wrong, idle or random)";
    return false;
  }
  // Stable, so calls set for the same time keep the order of the command line.
  std::stable_sort(o.calls.begin(), o.calls.end(), [](auto& a, auto& b) { return a.time < b.time; });
  // Touches the options already held are kept, and sorted and judged together with the new ones.
  o.touches.insert(o.touches.end(), touches.begin(), touches.end());
  std::stable_sort(o.touches.begin(), o.touches.end(), [](auto& a, auto& b) { return a.time < b.time; });
  // Only after the sort does the list run in time order, so a --release at 2 may be written before
  // its --press at 1.
  if (!FingerScriptFits(o.touches, error)) return false;
  std::sort(o.views.begin(), o.views.end());
  return true;
}

// ---------------------------------------------------------------- main

int RunSimulator(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool processEndsAfter) {
  // Help goes before --compose, --compose before --check, and --check before a run; the first that
  // is asked for is the only one done. Exit code 2 means a bad command line, 1 a job that failed.
  SimOptions options;
  std::string error;
  if (!ParseSimArgs(args, options, error)) {
    err << "feast-sim: " << error << "\n" << SimUsage("feast-sim") << "(feast-sim --help says what each option does)\n";
    return 2;
  }
  if (options.help) {
    out << SimHelp();
    return 0;
  }
  if (!options.compose.empty()) {
    RegisterComponents();
    engine::Content content(options.contentDir.empty() ? DefaultContentDir() : options.contentDir);
    std::vector<std::string> problems;
    auto doc = content.SceneDocument(options.compose, problems);
    // Problems are printed even when a document was made; only a missing document makes the result
    // 1.
    for (const auto& e : problems) err << "error: " << e << "\n";
    if (!doc) return 1;
    out << doc->dump(1) << "\n";
    return 0;
  }
  if (options.check) return CheckScenes(options.contentDir.empty() ? DefaultContentDir() : options.contentDir, out);
  EchoLog(options.log, &out, &err);
  int code = 0;
  AppConfig config;
  // The options are copied, not moved, as the loop below still reads the delta from them.
  config.options = options;
  // The game lives only as long as this if statement, so it is destroyed while the log still goes
  // to the caller's streams.
  if (std::unique_ptr<App> game = App::Init(std::move(config), error)) {
    while (!game->Finished()) {
      game->Frame(options.dt);
      // Taken after each frame, so views come out during the run, ahead of the report.
      out << game->TakeViews();
    }
    out << game->Report() << "\n";
    // A view set for later than the end of the run is told to the error stream but leaves the exit
    // code at 0.
    for (double t : game->ViewsLeft())
      err << "feast-sim: --view " << t << " was not reached: the run ended at " << game->world().time() << " s\n";
    // Comes last because the report and the lines on missed views still read the game and its
    // world.
    if (processEndsAfter) game->CleanupForExit();
  } else {
    err << "feast-sim: " << error << "\n";
    code = 1;
  }
  // Undoes the call before the run, whether the game started or not: the streams belong to the
  // caller and may be gone once this returns.
  EchoLog(false, nullptr, nullptr);
  return code;
}

namespace {

// Runs the checks of every component of a scene's or a template's objects.
void CheckComponents(const std::vector<std::unique_ptr<engine::GameObject>>& objects, const std::string& file,
                     std::ostream& out, int& errors, int& warnings) {
  for (const auto& go : objects)
    for (const auto& c : go->components()) {
      // A check is optional for a class; components of classes without one are passed over.
      if (!c->Info().check) continue;
      engine::CheckReport report;
      report.where = file + ": " + go->transform().Path() + ": " + c->ClassName();
      // The check gets the whole set of objects, not just its own, so it can judge a component
      // against the others built with it.
      report.objects = &objects;
      c->Info().check(*c, report);
      for (const auto& e : report.errors) out << "error: " << e << "\n";
      for (const auto& w : report.warnings) out << "warning: " << w << "\n";
      // Adds to the caller's totals, which run on over all scenes and templates.
      errors += int(report.errors.size());
      warnings += int(report.warnings.size());
    }
}

}  // namespace

int CheckScenes(const std::string& contentDir, std::ostream& out) {
  RegisterComponents();
  engine::Content content(contentDir);
  int errors = 0, warnings = 0;
  // Errors of the content as a whole are counted before any scene is built, so they fail the check
  // without costing a scene its ok line.
  for (const auto& e : content.errors()) {
    out << "error: " << e << "\n";
    ++errors;
  }
  // Templates that fields name are built once each, after the scene that
  // first reaches them, with the templates they name in turn.
  std::set<std::string> templatesSeen;
  int templatesBuilt = 0;
  for (int i = 0; i < content.SceneCount(); ++i) {
    const std::string& file = content.scenes()[size_t(i)];
    std::vector<std::string> problems;
    auto doc = content.SceneDocument(file, problems);
    if (!doc) {
      for (const auto& e : problems) out << "error: " << e << "\n";
      // A scene without a document counts as at least one error, even if no problem was listed for
      // it; otherwise the check could pass with a scene it had not built.
      errors += int(std::max<size_t>(problems.size(), 1));
      continue;
    }
    engine::SceneBuilder builder(content, file);
    std::string name;
    auto objects = builder.BuildScene(*doc, name);
    for (const auto& e : builder.errors()) out << "error: " << e << "\n";
    // Taken before the builder's errors are added, so the ok line below depends on those, on the
    // component checks and on the templates first built for this scene.
    const int errorsBefore = errors;
    errors += int(builder.errors().size());
    CheckComponents(objects, content.PathOf(file), out, errors, warnings);
    // The list of templates still to look at. It starts with those the scene's fields name and
    // grows by those each built template names, until none is left.
    std::vector<engine::TemplateRef> reached = builder.namedTemplates();
    while (!reached.empty()) {
      // Copied out before the pop, which destroys the element in the list.
      engine::TemplateRef tmpl = reached.back();
      reached.pop_back();
      // A file seen before is skipped, which also ends the loop when two templates name each
      // other. Since a shared template's errors are told only with the first scene to reach it, a
      // later scene that reaches it can still be ok.
      if (!templatesSeen.insert(tmpl->file).second) continue;
      ++templatesBuilt;
      // A builder of its own keeps this template's errors and named templates apart from the
      // scene's, which were already counted.
      engine::SceneBuilder inner(content, tmpl->file);
      auto copy = inner.BuildTemplate(*tmpl);
      for (const auto& e : inner.errors()) out << "error: " << e << " (a template that " << file << " reaches)\n";
      errors += int(inner.errors().size());
      CheckComponents(copy, content.PathOf(tmpl->file), out, errors, warnings);
      for (const auto& t : inner.namedTemplates()) reached.push_back(t);
    }
    // Warnings do not hold back the ok line; only errors added since the mark do.
    if (errors == errorsBefore)
      out << "ok: " << file << " (build index " << i << ", " << objects.size() << " objects)\n";
  }
  out << "checked " << content.SceneCount() << " scenes and " << templatesBuilt << " templates they reach: " << errors
      << " errors, " << warnings << " warnings\n";
  // A build with no scenes fails too, so a content folder that lists none does not pass for having
  // no errors.
  return errors == 0 && content.SceneCount() > 0 ? 0 : 1;
}

}  // namespace app
