/*
 * Picks a command by the first argument and hands it the remaining ones with both output streams.
 * The exit code of the command is returned unchanged. Version and help are answered here, without
 * running a command.
 */
#include "app/CommandLine.h"

#include "app/AutoplayCommand.h"
#include "app/BuildInfo.h"
#include "app/CommandArguments.h"
#include "app/PictureCommand.h"
#include "app/PlayCommand.h"
#include "app/ReplayCommand.h"
#include "app/ValidateCommand.h"
#include "app/WindowCommand.h"

namespace salvo {

namespace {

constexpr const char* Usage =
    "salvo: the game, headless\n"
    "Usage: salvo COMMAND [ARGUMENTS]\n"
    "  play [SCENE]     run a scene headless for some frames or seconds (default: Demo, 10 s)\n"
    "  window [SCENE]   play a scene in a window with sound, keyboard and mouse (default: MainMenu)\n"
    "  replay FILE      run a recorded run again and compare it frame by frame (play --record)\n"
    "  validate [FILE]  check the content folder's scenes and templates, or the files named\n"
    "  picture SCENE    run a scene headless to a moment and draw its agents top down (--at S --out FILE)\n"
    "  autoplay         play levels from the main menu with a player of our own (--levels LIST, --all)\n"
    "Run 'salvo COMMAND --help' for a command's options, 'salvo --version' for the version.\n";

}  // namespace

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // A missing command is an error on `err` with exit code 2, while help that was asked for goes
    // to `out` with 0. Returning here also makes front() and begin() + 1 below valid.
    if (args.empty()) {
        err << "salvo: name a command: play, window, replay, validate, picture or autoplay (see salvo "
               "--help)\n";
        return ExitBadArguments;
    }
    const std::string& command = args.front();
    // The command's own name is left out: "play Demo" passes on just "Demo".
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "play") {
        return runPlay(rest, out, err);
    }
    if (command == "replay") {
        return runReplay(rest, out, err);
    }
    if (command == "validate") {
        return runValidate(rest, out, err);
    }
    if (command == "--version" || command == "version") {
        out << versionText();
        return ExitOk;
    }
    if (command == "window") {
        return runWindow(rest, out, err);
    }
    if (command == "picture") {
        return runPicture(rest, out, err);
    }
    if (command == "autoplay") {
        return runAutoplay(rest, out, err);
    }
    // Only help in first place is answered here. In "play --help" the option is part of `rest` and
    // goes to runPlay.
    if (command == "--help" || command == "-h" || command == "help") {
        out << Usage;
        return ExitOk;
    }
    // Names are compared exactly, so "Play" or a shortened name ends here too.
    err << "salvo: unknown command '" << command
        << "': expected play, window, replay, validate, picture or autoplay (see salvo --help)\n";
    return ExitBadArguments;
}

}  // namespace salvo
