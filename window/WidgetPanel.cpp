#include "window/WidgetPanel.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/Color.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/WidgetLayout.h"
#include "window/CanvasLayout.h"
#include "window/ContentPictures.h"
#include "window/WindowInput.h"

namespace salvo {

namespace {

ImVec4 toImGui(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

ImU32 packed(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(toImGui(c));
}

// The text a button shows, as designed: a text on its own object, else the first one below it.
Ref<Text> buttonText(const GameObject& object) {
    if (const Ref<Text> text = object.getComponent<Text>()) {
        return text;
    }
    return object.getComponentInChildren<Text>();
}

// Black or white, whichever reads better on the colour.
ImVec4 inkOn(const Color& face) {
    const float luminance = 0.299f * face.r + 0.587f * face.g + 0.114f * face.b;
    return luminance > 0.55f ? ImVec4{0.05f, 0.05f, 0.05f, 1.f} : ImVec4{1.f, 1.f, 1.f, 1.f};
}

ImTextureID textureId(const GlPicture& picture) {
    // ImGui's OpenGL back end takes the texture's name back out of the pointer-sized id.
    return reinterpret_cast<ImTextureID>(  // NOLINT(performance-no-int-to-ptr)
        static_cast<std::intptr_t>(picture.texture));
}

// A colour made lighter (amount > 0) or darker (< 0), for a button under the mouse or pressed.
Color shaded(const Color& c, float amount) {
    const auto move = [amount](float v) {
        return amount > 0.f ? v + (1.f - v) * amount : v * (1.f + amount);
    };
    return {move(c.r), move(c.g), move(c.b), c.a};
}

bool isWidget(const GameObject& object) {
    return object.getComponent<Text>() || object.getComponent<Image>() || object.getComponent<Slider>() ||
           object.getComponent<Button>();
}

// A text that a button above it shows as its label is not drawn a second time.
bool isButtonLabel(const GameObject& object) {
    if (object.getComponent<Button>() || !object.getComponent<Text>()) {
        return false;
    }
    for (ObjectRef up = object.parent(); up; up = up->parent()) {
        if (const Ref<Button> button = up->getComponent<Button>()) {
            return up->getComponentInChildren<Text>().get() == object.getComponent<Text>().get();
        }
    }
    return false;
}

// Whether the designer laid the object out: it, or an object above it, has a layout.
bool inLayout(const GameObject& object) {
    for (const GameObject* at = &object; at != nullptr;) {
        if (at->getComponent<WidgetLayout>()) {
            return true;
        }
        const ObjectRef up = at->parent();
        at = up ? up.get() : nullptr;
    }
    return false;
}

// The size a laid-out widget has of its own, canvas pixels: its picture's, its text's (wrapped at
// `wrapWidth` canvas pixels when that is more than 0); an image without a picture, and an object without a
// widget, are as large as the parent's place.
LayoutPixels naturalSize(Engine& engine, ContentPictures& pictures, const GameObject& object,
                         const CanvasRect& parent, float windowScale, float wrapWidth) {
    const float scale = std::max(windowScale, 1e-3f);  // a window shrunk to nothing still measures
    const auto textSize = [&](const std::string& text) {
        const ImVec2 extent = ImGui::CalcTextSize(text.empty() ? " " : text.c_str(), nullptr, false,
                                                  wrapWidth > 0.f ? wrapWidth * scale : -1.f);
        return LayoutPixels{extent.x / scale, extent.y / scale};
    };
    const Ref<Image> image = object.getComponent<Image>();
    const std::optional<SpritePicture> picture =
        image ? pictures.sprite(engine, image->activeSprite().str()) : std::nullopt;
    if (picture) {
        return {picture->width, picture->height};
    }
    if (object.getComponent<Button>()) {
        const Ref<Text> label = buttonText(object);
        const LayoutPixels text = textSize(label ? label->text() : object.name());
        const ImVec2 padding = ImGui::GetStyle().FramePadding;
        return {text.x + 2.f * padding.x / scale, text.y + 2.f * padding.y / scale};
    }
    if (object.getComponent<Slider>()) {
        return {220.f, ImGui::GetFrameHeight() / scale};
    }
    if (const Ref<Text> text = object.getComponent<Text>(); text && !image) {
        return textSize(text->text());
    }
    return {parent.width, parent.height};
}

}  // namespace

WidgetPanel::WidgetPanel(GameWindow& window, ContentPictures& pictures) : pictures_(pictures) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // the layout comes from the scene, not from a file left behind
    ImGui::StyleColorsDark();
    ImGui_ImplSDL2_InitForOpenGL(window.handle(), window.context());
    ImGui_ImplOpenGL3_Init("#version 330 core");
}

WidgetPanel::~WidgetPanel() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool WidgetPanel::handle(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
        case SDL_MOUSEMOTION:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            return io.WantTextInput;
        default:
            return false;
    }
}

void WidgetPanel::scriptMouse(float x, float y, bool down) {
    scripted_ = ScriptedMouse{x, y, down};
}

void WidgetPanel::draw(Engine& engine, WindowInput& input) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    if (scripted_) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = {scripted_->x, scripted_->y};
        io.MouseDown[0] = scripted_->down;
        scripted_.reset();
    }
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const CanvasView view = CanvasView::fit(display.x, display.y);
    const float scale = view.scale;
    ImGui::GetIO().FontGlobalScale = std::max(1.f, scale * 1.5f);
    ImGui::NewFrame();
    drawn_.clear();

    // The widget objects in scene order: those the designer laid out, with the panels that hold them, and
    // the rest, grouped into panels by parent.
    std::vector<const GameObject*> widgets;
    std::vector<const GameObject*> laidOut;
    const GameObject* last = nullptr;
    for (const Ref<Component>& component : engine.world().findObjectsOfType<Component>()) {
        const GameObject& object = component->gameObject();
        if (&object == last) {
            continue;
        }
        last = &object;
        const bool widget = isWidget(object) && !isButtonLabel(object);
        const bool panel = !isWidget(object) && object.getComponent<WidgetLayout>();
        if (widget || panel) {
            (inLayout(object) ? laidOut : widgets).push_back(&object);
        }
    }
    std::vector<std::pair<std::string, std::vector<const GameObject*>>> panels;
    std::vector<const GameObject*> positioned;
    for (const GameObject* object : widgets) {
        const Vector3 at = object->transform().localPosition();
        if (at.x != 0.f || at.y != 0.f) {
            positioned.push_back(object);
            continue;
        }
        const ObjectRef parent = object->parent();
        const std::string panel = parent ? parent.path() : std::string("Canvas");
        auto it = std::find_if(panels.begin(), panels.end(), [&](const auto& p) { return p.first == panel; });
        if (it == panels.end()) {
            panels.emplace_back(panel, std::vector<const GameObject*>{});
            it = panels.end() - 1;
        }
        it->second.push_back(object);
    }

    // Draws a widget at the cursor: at its own size, or at `fixed` (window pixels) when laid out.
    const auto drawWidget = [&](const GameObject& object, std::optional<ImVec2> fixed) {
        const std::string path = "/" + object.ref().path();
        ImGui::PushID(path.c_str());
        const ImVec2 from = ImGui::GetCursorScreenPos();
        if (const Ref<Button> button = object.getComponent<Button>()) {
            const bool usable = button->interactable() && button->enabled();
            if (!usable) {
                ImGui::BeginDisabled();
            }
            const Ref<Image> face = object.getComponent<Image>();
            const std::optional<SpritePicture> picture =
                face ? pictures_.sprite(engine, face->activeSprite().str()) : std::nullopt;
            const Ref<Text> label = buttonText(object);
            bool clicked = false;
            if (picture) {
                // The sprite's picture in the image's colour, lighter under the mouse, darker while pressed,
                // greyed when it takes no click; its text over the middle.
                const ImVec2 size = fixed.value_or(ImVec2{picture->width * scale, picture->height * scale});
                const ImVec2 at = ImGui::GetCursorScreenPos();
                clicked = ImGui::InvisibleButton("face", size);
                Color tint = face->color();
                if (!usable) {
                    tint = {tint.r * 0.5f, tint.g * 0.5f, tint.b * 0.5f, tint.a * 0.6f};
                } else if (ImGui::IsItemActive()) {
                    tint = shaded(tint, -0.25f);
                } else if (ImGui::IsItemHovered()) {
                    tint = shaded(tint, 0.2f);
                }
                ImDrawList* list = ImGui::GetWindowDrawList();
                list->AddImage(textureId(*picture->picture), at, {at.x + size.x, at.y + size.y},
                               {picture->u0, picture->v0}, {picture->u1, picture->v1}, packed(tint));
                if (label && !label->text().empty()) {
                    const ImVec2 extent = ImGui::CalcTextSize(label->text().c_str());
                    list->AddText({at.x + (size.x - extent.x) / 2.f, at.y + (size.y - extent.y) / 2.f},
                                  packed(label->color()), label->text().c_str());
                }
            } else {
                // A plain button in the image's colour (else the style's); its text (else its name) in the
                // text's colour, or in black or white on a face that colour would not show on.
                const std::string shown = label ? label->text() : object.name();
                const ImVec4 style = ImGui::GetStyleColorVec4(ImGuiCol_Button);
                const Color c = face ? face->color() : Color{style.x, style.y, style.z, style.w};
                ImVec4 ink = label ? toImGui(label->color()) : ImGui::GetStyleColorVec4(ImGuiCol_Text);
                const float contrast = std::abs(ink.x - c.r) + std::abs(ink.y - c.g) + std::abs(ink.z - c.b);
                if ((face && !label) || contrast < 0.9f) {
                    ink = inkOn(c);
                }
                int pushed = 0;
                if (face) {
                    ImGui::PushStyleColor(ImGuiCol_Button, toImGui(c));
                    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, toImGui(shaded(c, 0.2f)));
                    ImGui::PushStyleColor(ImGuiCol_ButtonActive, toImGui(shaded(c, -0.25f)));
                    pushed = 3;
                }
                ImGui::PushStyleColor(ImGuiCol_Text, ink);
                clicked =
                    ImGui::Button(shown.empty() ? " " : shown.c_str(), fixed.value_or(ImVec2{0.f, 0.f}));
                ImGui::PopStyleColor(pushed + 1);
            }
            if (clicked && usable) {
                input.queue(WidgetCall{path, "Button", "Click", nullptr});
            }
            if (!usable) {
                ImGui::EndDisabled();
            }
        } else if (const Ref<Slider> slider = object.getComponent<Slider>()) {
            float value = slider->value();
            const float low = std::min(slider->minValue(), slider->maxValue());
            const float high = std::max(slider->minValue(), slider->maxValue());
            if (!slider->interactable()) {
                ImGui::BeginDisabled();
            }
            ImGui::SetNextItemWidth(fixed ? fixed->x : 220.f * scale);
            // Laid out, the slider is as wide as its place, with no name beside it.
            const std::string name = (fixed ? "##" : "") + object.name();
            if (ImGui::SliderFloat(name.c_str(), &value, low, high,
                                   slider->wholeNumbers() ? "%.0f" : "%.2f") &&
                slider->interactable()) {
                input.queue(WidgetCall{path, "Slider", "SetValue", value});
            }
            if (!slider->interactable()) {
                ImGui::EndDisabled();
            }
        } else if (const Ref<Image> image = object.getComponent<Image>()) {
            ImDrawList* list = ImGui::GetWindowDrawList();
            const ImVec2 at = ImGui::GetCursorScreenPos();
            const float fill = image->fillAmount();
            if (const std::optional<SpritePicture> picture =
                    pictures_.sprite(engine, image->activeSprite().str())) {
                // The sprite's picture in the image's colour, shown from the left as far as it is filled,
                // turned about its middle as its object is turned in the canvas (a loading spinner).
                const ImVec2 size = fixed.value_or(ImVec2{picture->width * scale, picture->height * scale});
                const float u1 = picture->u0 + (picture->u1 - picture->u0) * fill;
                const Vector3 across = object.transform().rotation() * Vector3{1.f, 0.f, 0.f};
                const float turn = std::atan2(across.y, across.x);  // radians, anticlockwise on screen
                const float c = std::cos(turn), s = std::sin(turn);
                const ImVec2 middle{at.x + size.x / 2.f, at.y + size.y / 2.f};
                // Screen rows run down: an anticlockwise turn takes +X towards the top.
                const auto corner = [&](float x, float y) {
                    const float dx = x - size.x / 2.f, dy = y - size.y / 2.f;
                    return ImVec2{middle.x + dx * c + dy * s, middle.y - dx * s + dy * c};
                };
                const float right = size.x * fill;
                // Turned, it may reach out of its panel: it is not cut at the panel's edge.
                list->PushClipRect({0.f, 0.f}, ImGui::GetIO().DisplaySize, false);
                list->AddImageQuad(textureId(*picture->picture), corner(0.f, 0.f), corner(right, 0.f),
                                   corner(right, size.y), corner(0.f, size.y), {picture->u0, picture->v0},
                                   {u1, picture->v0}, {u1, picture->v1}, {picture->u0, picture->v1},
                                   packed(image->color()));
                list->PopClipRect();
                ImGui::Dummy(size);
            } else if (fixed) {
                // Laid out: its place in the image's colour, filled from the left by its fill amount over a
                // faint track of the whole (a stat bar), with the name of a sprite that has no picture.
                Color track = image->color();
                track.a *= 0.25f;
                list->AddRectFilled(at, {at.x + fixed->x, at.y + fixed->y}, packed(track));
                list->AddRectFilled(at, {at.x + fixed->x * fill, at.y + fixed->y}, packed(image->color()));
                ImGui::Dummy(*fixed);
                if (!image->activeSprite().empty()) {
                    const ImVec2 extent = ImGui::CalcTextSize(image->activeSprite().str().c_str());
                    list->AddText({at.x + (fixed->x - extent.x) / 2.f, at.y + (fixed->y - extent.y) / 2.f},
                                  ImGui::ColorConvertFloat4ToU32(inkOn(image->color())),
                                  image->activeSprite().str().c_str());
                }
            } else {
                // The image's colour, filled from the left by its fill amount, and the sprite it shows.
                const ImVec2 size{160.f * scale, 18.f * scale};
                list->AddRect(at, {at.x + size.x, at.y + size.y}, IM_COL32(200, 200, 200, 255));
                list->AddRectFilled(at, {at.x + size.x * fill, at.y + size.y}, packed(image->color()));
                ImGui::Dummy(size);
                if (!image->activeSprite().empty()) {
                    ImGui::SameLine();
                    ImGui::TextUnformatted(image->activeSprite().str().c_str());
                }
            }
        }
        if (const Ref<Text> text = object.getComponent<Text>(); text && !object.getComponent<Button>()) {
            const char* shown = text->text().empty() ? " " : text->text().c_str();
            ImGui::PushStyleColor(ImGuiCol_Text, toImGui(text->color()));
            if (fixed) {
                // In its place: wrapped at its width when it is wider, else in the middle of it.
                const ImVec2 extent = ImGui::CalcTextSize(shown);
                const ImVec2 at = ImGui::GetCursorScreenPos();
                if (extent.x > fixed->x + 0.5f) {
                    ImGui::PushTextWrapPos(at.x + fixed->x - ImGui::GetWindowPos().x);
                    ImGui::TextUnformatted(shown);
                    ImGui::PopTextWrapPos();
                } else {
                    ImGui::SetCursorScreenPos({at.x + (fixed->x - extent.x) / 2.f,
                                               at.y + std::max(0.f, (fixed->y - extent.y) / 2.f)});
                    ImGui::TextUnformatted(shown);
                }
            } else {
                ImGui::TextUnformatted(shown);
            }
            ImGui::PopStyleColor();
        }
        const ImVec2 to = ImGui::GetItemRectMax();
        drawn_[path] = {from.x, from.y, std::max(0.f, to.x - from.x), std::max(0.f, to.y - from.y)};
        ImGui::PopID();
    };

    // The laid-out widgets and panels, parents before children, each in a window of its own at its place
    // (window/CanvasLayout.h), in front of the ones before it.
    std::map<const GameObject*, CanvasRect> places;
    const auto placeOf = [&](const GameObject& object) {
        // The objects up to the first one placed already (or the canvas), placed from the top down.
        std::vector<const GameObject*> chain;
        for (const GameObject* at = &object; at != nullptr && !places.contains(at) && inLayout(*at);) {
            chain.push_back(at);
            const ObjectRef up = at->parent();
            at = up ? up.get() : nullptr;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const GameObject& placed = **it;
            const ObjectRef up = placed.parent();
            const auto known = up ? places.find(up.get()) : places.end();
            const CanvasRect parent = known != places.end() ? known->second : wholeCanvas();
            const Vector3 grow = placed.transform().localScale();
            const Ref<WidgetLayout> layout = placed.getComponent<WidgetLayout>();
            const float wrap = layout ? layout->size.x : 0.f;
            const LayoutPixels natural = naturalSize(engine, pictures_, placed, parent, scale, wrap);
            const Vector3 at = placed.transform().localPosition();
            places[&placed] = layout ? placeIn(parent, *layout, natural, {grow.x, grow.y})
                                     : centreIn(parent, natural, {at.x, at.y}, {grow.x, grow.y});
        }
        return places.at(&object);
    };
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0.f, 0.f});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1.f, 1.f});
    constexpr ImGuiWindowFlags PlacedFlags =
        ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
        ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollWithMouse;
    for (const GameObject* object : laidOut) {
        WidgetRect shown;
        view.toWindow(placeOf(*object), shown.x, shown.y, shown.width, shown.height);
        const std::string path = "/" + object->ref().path();
        const Ref<WidgetLayout> layout = object->getComponent<WidgetLayout>();
        const bool panel = !isWidget(*object);
        if (panel && (!layout || layout->backing.a <= 0.f)) {
            continue;  // a panel with no backing only places what is on it
        }
        // Only what can be clicked (and a backing with widgets on it) takes the mouse from the view.
        const bool clickable = object->getComponent<Button>() || object->getComponent<Slider>() ||
                               (panel && object->childCount() > 0);
        ImGui::SetNextWindowPos({shown.x, shown.y});
        ImGui::SetNextWindowSize({shown.width, shown.height});
        // A backing on part of the screen has round corners; one over all of it does not.
        const bool whole = shown.width >= display.x && shown.height >= display.y;
        ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, panel && !whole ? 6.f * scale : 0.f);
        if (panel) {
            ImGui::PushStyleColor(ImGuiCol_WindowBg, toImGui(layout->backing));
        }
        ImGui::Begin(("##" + path).c_str(), nullptr,
                     PlacedFlags | (panel ? 0 : ImGuiWindowFlags_NoBackground) |
                         (clickable ? 0 : ImGuiWindowFlags_NoInputs));
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ImGui::PopStyleVar();
        if (panel) {
            ImGui::PopStyleColor();
            drawn_[path] = shown;
        } else {
            ImGui::SetCursorScreenPos({shown.x, shown.y});
            drawWidget(*object, ImVec2{shown.width, shown.height});
            drawn_[path] = shown;
        }
        ImGui::End();
    }
    ImGui::PopStyleVar(3);

    constexpr ImGuiWindowFlags PanelFlags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse |
                                            ImGuiWindowFlags_NoSavedSettings |
                                            ImGuiWindowFlags_NoFocusOnAppearing;
    // Panels side by side from the top-left corner, a new row when the window is full.
    ImVec2 next{10.f, 10.f};
    float rowHeight = 0.f;
    for (const auto& [name, members] : panels) {
        ImGui::SetNextWindowPos(next);
        ImGui::Begin(name.c_str(), nullptr, PanelFlags);
        for (const GameObject* object : members) {
            drawWidget(*object, std::nullopt);
        }
        const ImVec2 size = ImGui::GetWindowSize();
        ImGui::End();
        next.x += size.x + 10.f;
        rowHeight = std::max(rowHeight, size.y);
        if (next.x > display.x - 200.f) {
            next = {10.f, next.y + rowHeight + 10.f};
            rowHeight = 0.f;
        }
    }
    for (const GameObject* object : positioned) {
        const Vector3 at = object->transform().localPosition();
        ImGui::SetNextWindowPos({display.x / 2.f + at.x * scale, display.y / 2.f - at.y * scale},
                                ImGuiCond_Always, {0.5f, 0.5f});
        const std::string title = "##" + object->ref().path();
        ImGui::Begin(title.c_str(), nullptr, PanelFlags | ImGuiWindowFlags_NoTitleBar);
        drawWidget(*object, std::nullopt);
        ImGui::End();
    }

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace salvo
