#include "window/WidgetPanel.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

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
#include "window/ContentPictures.h"
#include "window/WindowInput.h"

namespace salvo {

namespace {

constexpr float CanvasWidth = 1280.f;
constexpr float CanvasHeight = 720.f;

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
    ImGui::NewFrame();
    drawn_.clear();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float scale = std::min(display.x / CanvasWidth, display.y / CanvasHeight);

    // The widget objects in scene order, grouped into panels by parent.
    std::vector<const GameObject*> widgets;
    for (const Ref<Behaviour>& behaviour : engine.world().findObjectsOfType<Behaviour>()) {
        const GameObject& object = behaviour->gameObject();
        if ((widgets.empty() || widgets.back() != &object) && isWidget(object) && !isButtonLabel(object) &&
            std::find(widgets.begin(), widgets.end(), &object) == widgets.end()) {
            widgets.push_back(&object);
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

    const auto drawWidget = [&](const GameObject& object) {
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
                const ImVec2 size{picture->width * scale, picture->height * scale};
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
                clicked = ImGui::Button(shown.empty() ? " " : shown.c_str());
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
            ImGui::SetNextItemWidth(220.f * scale);
            if (ImGui::SliderFloat(object.name().c_str(), &value, low, high,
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
                const ImVec2 size{picture->width * scale, picture->height * scale};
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
            ImGui::PushStyleColor(ImGuiCol_Text, toImGui(text->color()));
            ImGui::TextUnformatted(text->text().empty() ? " " : text->text().c_str());
            ImGui::PopStyleColor();
        }
        const ImVec2 to = ImGui::GetItemRectMax();
        drawn_[path] = {from.x, from.y, std::max(0.f, to.x - from.x), std::max(0.f, to.y - from.y)};
        ImGui::PopID();
    };

    constexpr ImGuiWindowFlags PanelFlags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse |
                                            ImGuiWindowFlags_NoSavedSettings |
                                            ImGuiWindowFlags_NoFocusOnAppearing;
    ImGui::GetIO().FontGlobalScale = std::max(1.f, scale * 1.5f);
    // Panels side by side from the top-left corner, a new row when the window is full.
    ImVec2 next{10.f, 10.f};
    float rowHeight = 0.f;
    for (const auto& [name, members] : panels) {
        ImGui::SetNextWindowPos(next);
        ImGui::Begin(name.c_str(), nullptr, PanelFlags);
        for (const GameObject* object : members) {
            drawWidget(*object);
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
        drawWidget(*object);
        ImGui::End();
    }

    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace salvo
