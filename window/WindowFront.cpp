/*
 * Draws the stepped frames, mixes silent sound when asked, and turns what SDL reports into input
 * for the next step. frame() is the loop: it captures poses, places the listener, draws once or
 * until the step's real time has passed, then polls events and queues the resulting control
 * changes. setUp() has to come first, since drawing and polling both dereference the input system
 * it adds. Trace events leave marks in a shared list that draw() shows, fades and prunes. finish()
 * writes out what the last draw left behind.
 */
#include "window/WindowFront.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "engine/audio/AudioSystem.h"
#include "engine/runtime/Engine.h"
#include "window/ContentPictures.h"
#include "window/OpenAlAudioBackend.h"
#include "window/SceneView.h"
#include "window/WidgetPanel.h"
#include "window/WindowInput.h"

namespace salvo {

namespace {

// Pictures between steps come at most this often; a step late by more than MaxLateSeconds resets the count.
constexpr double MinPictureSeconds = 1.0 / 120.0;
constexpr double MaxLateSeconds = 0.25;

// The counter starts at no meaningful zero, so only differences count; marks and pacing both
// measure with it.
double seconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// SDL's name for a mouse button, as the control table writes it.
const char* mouseButtonName(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return "Mouse Left";
        case SDL_BUTTON_RIGHT:
            return "Mouse Right";
        case SDL_BUTTON_MIDDLE:
            return "Mouse Middle";
        default:
            return "";
    }
}

}  // namespace

std::unique_ptr<WindowFront> WindowFront::open(WindowFrontOptions options, std::string& problem) {
    std::unique_ptr<GameWindow> window = GameWindow::open("salvo", options.size, problem);
    if (window == nullptr) {
        return nullptr;
    }
    // The constructor is private, which make_unique could not reach.
    return std::unique_ptr<WindowFront>(new WindowFront(std::move(options), std::move(window)));
}

// The member order in the class matters: the view is built from the pictures, and the widgets from
// the window and the pictures, so those must exist already. The overlay flag reads options_
// because the parameter has been moved from by then.
WindowFront::WindowFront(WindowFrontOptions options, std::unique_ptr<GameWindow> window)
    : options_(std::move(options)),
      window_(std::move(window)),
      pictures_(std::make_unique<ContentPictures>()),
      view_(std::make_unique<SceneView>(*pictures_)),
      widgets_(std::make_unique<WidgetPanel>(*window_, *pictures_)),
      overlay_(options_.overlay) {}

// Takes things down in reverse, so nothing outlives the window or pictures it was built from. It
// has to be defined here, where the types the header only forward declares are complete.
WindowFront::~WindowFront() {
    widgets_.reset();
    view_.reset();
    pictures_.reset();
    window_.reset();
}

void WindowFront::setUp(Engine& engine) {
    engine_ = &engine;
    input_ = &engine.addSystem(std::make_unique<WindowInput>(engine));
    AudioSystem* audio = engine.system<AudioSystem>();
    if (audio == nullptr) {
        return;
    }
    std::string problem;
    std::unique_ptr<OpenAlAudioBackend> device = OpenAlAudioBackend::open(
        options_.silentAudio ? OpenAlAudioBackend::Device::Loopback : OpenAlAudioBackend::Device::Default,
        engine.settings().contentDir, nullptr, problem);
    // audio_ stays null here, and frame() then skips everything about the listener.
    if (device == nullptr) {
        engine.log().warning("salvo window: " + problem + "; playing without sound");
        return;
    }
    // The plain pointer is taken before the move below hands the device to the audio system and
    // empties the unique_ptr.
    audio_ = device.get();
    // The recorder stays behind the device: the trace hears what the speakers do.
    audio_->setNext(audio->replaceBackend(std::move(device)));
}

bool WindowFront::frame(Engine& engine, std::int64_t frame) {
    // Captured once per step; the draws that follow only change the blend amount.
    blend_.capture(engine);
    blasts_.update(engine);
    if (audio_ != nullptr) {
        // The ears use the newest poses, unblended. draw() sets its own amount afterwards, so this
        // one does not reach the pictures.
        blend_.setAmount(1.f);
        const ViewPose ears = SceneView::cameraPose(engine, blend_);
        audio_->setListener(ears.position, ears.rotation * Vector3{0.f, 0.f, 1.f},
                            ears.rotation * Vector3{0.f, 1.f, 0.f});
        // With a step of 0.02 s and a rate of 48000, for example, this mixes 960 samples.
        if (options_.silentAudio) {
            // Nothing drains a loopback device but us: mix the frame's share so that sounds end in time.
            audio_->render(static_cast<int>(engine.settings().step * OpenAlAudioBackend::LoopbackRate));
        }
    }
    // Scripted clicks go straight to the widgets rather than through SDL's queue, so mouse capture
    // does not hold them back.
    for (const WindowFrontOptions::Click& click : options_.clicks) {
        // Down on the click's frame, up on the next: the button takes it as it goes up.
        if (click.frame == frame || click.frame + 1 == frame) {
            widgets_->scriptMouse(static_cast<float>(click.x), static_cast<float>(click.y),
                                  click.frame == frame);
        }
    }
    if (options_.unpaced) {
        draw(engine, 1.f);
    } else {
        drawUntilDue(engine);
    }
    // Polled after drawing, so the changes wait for the next step, while a close request already
    // ends this call with false.
    pollEvents(frame);
    return !closed_;
}

void WindowFront::traceEvent(const TraceEvent& event) {
    // Damage and deaths name the character (its origin at the feet: the mark goes a metre up), a head
    // shot the body part itself.
    struct Look {
        std::string_view kind;
        HitMark mark;
        float lift = 0.f;
    };
    static constexpr Look Looks[] = {
        {"npc.damage", {{}, 0.25f, 1.f, 0.15f, 0.1f, 0.f}, 1.f},
        {"npc.headshot", {{}, 0.35f, 1.f, 0.85f, 0.1f, 0.f}, 0.f},
        {"npc.died", {{}, 0.8f, 0.5f, 0.05f, 0.05f, 0.f}, 1.f},
        {"tacticalai.died", {{}, 0.8f, 0.5f, 0.05f, 0.05f, 0.f}, 1.f},
    };
    const auto* look =
        std::find_if(std::begin(Looks), std::end(Looks), [&](const Look& l) { return l.kind == event.kind; });
    // Events before setUp() are dropped. The field is checked for presence and type first, because
    // reading a missing key of a const JSON object is undefined and converting a non-string
    // throws.
    if (look == std::end(Looks) || engine_ == nullptr || !event.fields.contains("object") ||
        !event.fields["object"].is_string()) {
        return;
    }
    const ObjectRef object = engine_->world().find(event.fields["object"].get<std::string>());
    if (!object) {
        return;
    }
    HitMark mark = look->mark;
    mark.position = object->transform().position() + Vector3{0.f, look->lift, 0.f};
    // The position is copied, so the mark stays where the hit happened even if the character moves
    // on.
    marks_.push_back({mark, seconds()});
}

void WindowFront::draw(Engine& engine, float amount) {
    blend_.setAmount(amount);
    // Marks last this long in real time, fading as they go.
    constexpr double MarkSeconds = 0.4;
    const double now = seconds();
    // Old marks go before the fades are worked out, which keeps each fade between 0 and 1: a mark
    // 0.1 s old gets 0.25.
    std::erase_if(marks_, [&](const Mark& mark) { return now - mark.shownAt > MarkSeconds; });
    std::vector<HitMark> marks;
    for (const Mark& mark : marks_) {
        HitMark shown = mark.look;
        shown.fade = static_cast<float>((now - mark.shownAt) / MarkSeconds);
        marks.push_back(shown);
    }
    // Scene time part of the way from the step before to the last one, as the poses are.
    const Clock& clock = engine.clock();
    // With the clock at 10.0, a delta of 0.02 and an amount of 0.25, this gives 9.985.
    const double sceneTime = clock.time() - (1.0 - static_cast<double>(amount)) * clock.deltaTime();
    view_->draw(engine, window_->size(), overlay_, blend_, marks, blasts_.sprites(sceneTime));
    widgets_->draw(engine, *input_);
    if (!options_.screenshot.empty()) {
        // Read before presenting, since a buffer swap may leave the back buffer undefined. Each
        // draw overwrites the last, so finish() gets the final picture, which in a paced run is a
        // blended one.
        last_ = window_->readPixels();
    }
    window_->present();
}

void WindowFront::pollEvents(std::int64_t frame) {
    SDL_Event event;
    for (const WindowFrontOptions::KeyTap& tap : options_.keys) {
        if (tap.frame == frame || tap.frame + 1 == frame) {
            // Pushing taps into SDL's queue sends them the same way as real keys, F1 and Escape
            // included. The zeroed event has no repeat flag, so it passes the repeat check below.
            SDL_Event key{};
            key.type = tap.frame == frame ? SDL_KEYDOWN : SDL_KEYUP;
            key.key.keysym.scancode = SDL_GetScancodeFromName(tap.key.c_str());
            SDL_PushEvent(&key);
        }
    }
    while (SDL_PollEvent(&event) != 0) {
        if (event.type == SDL_QUIT) {
            // Only the flag is set; the rest of the queue is still drained and its input handed
            // over.
            closed_ = true;
            continue;
        }
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // The key-ups may go to another window from here on, which would leave keys held.
            mapper_.releaseAll();
            continue;
        }
        // While the mouse looks around, the widgets get nothing of it.
        if (!lookCaptured_ && widgets_->handle(event)) {
            continue;
        }
        switch (event.type) {
            case SDL_KEYDOWN:
                // The system's auto-repeat is ignored: holding a key counts as one press.
                if (event.key.repeat != 0) {
                    break;
                }
                if (event.key.keysym.scancode == SDL_SCANCODE_F1) {
                    overlay_ = !overlay_;
                    break;
                }
                // There is no break here: the same Escape also goes on to the mapper.
                if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE && lookCaptured_) {
                    lookCaptured_ = false;
                    window_->captureMouse(false);
                }
                mapper_.inputDown(SDL_GetScancodeName(event.key.keysym.scancode));
                break;
            case SDL_KEYUP:
                mapper_.inputUp(SDL_GetScancodeName(event.key.keysym.scancode));
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (!lookCaptured_) {
                    // A click on the view (not on a widget) takes the mouse for looking; Escape gives it
                    // back.
                    lookCaptured_ = true;
                    window_->captureMouse(true);
                    break;
                }
                mapper_.inputDown(mouseButtonName(event.button.button));
                break;
            case SDL_MOUSEBUTTONUP:
                mapper_.inputUp(mouseButtonName(event.button.button));
                break;
            case SDL_MOUSEMOTION:
                if (lookCaptured_) {
                    mapper_.mouseMoved(static_cast<float>(event.motion.xrel),
                                       static_cast<float>(event.motion.yrel));
                }
                break;
            case SDL_MOUSEWHEEL:
                mapper_.wheel(event.wheel.preciseY);
                break;
            default:
                break;
        }
    }
    // Everything from this poll goes over as one batch, which sampleInput() applies in the next
    // step.
    input_->queue(mapper_.takeFrame());
}

void WindowFront::drawUntilDue(Engine& engine) {
    // Frame N is due N steps of real time after the first; a run that falls far behind (a slow machine, a
    // breakpoint) starts counting again instead of rushing to catch up.
    const double step = engine.settings().step;
    const auto frames = static_cast<double>(engine.clock().frameCount());
    double now = seconds();
    // On the first call or when too late, the start is moved so that this frame begins now and has
    // a whole step to show. With a step of 0.02, a start at 100 and frame 5, the picture runs from
    // 100.10 to 100.12, and the count restarts once the time is past 100.37.
    if (!startedAt_ || now - (*startedAt_ + (frames + 1.0) * step) > MaxLateSeconds) {
        startedAt_ = now - frames * step;
    }
    const double shownFrom = *startedAt_ + frames * step;
    const double due = shownFrom + step;
    // Draws at least once, even when the due time has already passed.
    do {
        draw(engine, static_cast<float>((now - shownFrom) / step));
        now = seconds();
        if (now < due) {
            // The sleep asks for no more than the time left. Ignoring drawing time, a 0.02 s step
            // gets pictures at amounts of about 0, 0.42 and 0.83.
            std::this_thread::sleep_for(
                std::chrono::duration<double>(std::min(due - now, MinPictureSeconds)));
            now = seconds();
        }
    } while (now < due);
}

bool WindowFront::finish(std::string& problem) {
    if (!options_.screenshot.empty()) {
        // No picture drawn counts as a failure too. Rows are packed at four bytes a pixel, so a
        // width of 1280 gives a stride of 5120.
        if (last_.rgba.empty() || stbi_write_png(options_.screenshot.c_str(), last_.width, last_.height, 4,
                                                 last_.rgba.data(), last_.width * 4) == 0) {
            problem = "could not write the screenshot " + options_.screenshot.string();
            return false;
        }
    }
    if (!options_.layout.empty()) {
        nlohmann::ordered_json widgets = nlohmann::ordered_json::object();
        for (const auto& [path, rect] : widgets_->drawn()) {
            widgets[path] = {rect.x, rect.y, rect.width, rect.height};
        }
        std::ofstream out(options_.layout, std::ios::binary | std::ios::trunc);
        out << widgets.dump(2) << '\n';
        // Flushing pushes buffered bytes out, so a full disk shows up here; a file that failed to
        // open is caught by the same test.
        if (!out.flush()) {
            problem = "could not write the layout " + options_.layout.string();
            return false;
        }
    }
    return true;
}

// Before setUp() the result has the same shape with an empty list, so callers need no special
// case.
nlohmann::ordered_json WindowFront::timeline() const {
    return input_ != nullptr ? input_->timeline()
                             : nlohmann::ordered_json{{"events", nlohmann::ordered_json::array()}};
}

}  // namespace salvo
