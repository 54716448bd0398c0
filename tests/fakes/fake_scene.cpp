// The fake Scene of fake_scene.h: defines the Scene operations the shell
// calls, and the member constructors and destructors the linker asks for,
// without the real scene and overlay libraries.
#include "tests/fakes/fake_scene.h"

#include "tests/fakes/fake_win32.h"
#include "scene/scene.h"

#include <cstdio>

// Records what is done to a Scene instead of drawing. The constructor, destructor, SetPerspective
// and Render each add a line to g_fake.calls, which gives their order, and update the counts and
// lists in g_fakeScene. Its settings can make a chosen construction fail or run hooks.
FakeSceneControl g_fakeScene;

void ResetFakeScene() { g_fakeScene = FakeSceneControl(); }

namespace {

FakeSceneSnapshot Snapshot() {
    return FakeSceneSnapshot{g_scene, g_d3d, g_device, g_hwnd, g_config.fullscreen, g_appActive, g_fake.calls.size()};
}

}  // namespace

FrameTimer::FrameTimer() : frequency(0), secondsPerTick(0), lastMillis(0), usesCounter(false), lastCount(0) {}

TextureHolder::TextureHolder() : texture(nullptr) {}
TextureHolder::~TextureHolder() {}

Scene::Scene()
    : cubeBuffer(nullptr),
      font(nullptr),
      pitch(0),
      yaw(0),
      position{0, 0, 0},
      cursor{0, 0},
      frameTime(0),
      rateTime(0),
      rateFrames(0),
      displayRate(0),
      rateText{} {
    // Taken before the call is logged, so the stored size of g_fake.calls is the index of the
    // "Scene" line.
    g_fakeScene.builds.push_back(Snapshot());
    g_fake.calls.push_back("Scene");
    g_fakeScene.constructed++;
    // Counted from 1, after the increment: 2 fails the second Scene since the reset. The
    // constructor still completes.
    if (g_fakeScene.failConstructionAt == g_fakeScene.constructed) g_sceneFailed = 1;
    if (g_fakeScene.onConstruct) g_fakeScene.onConstruct(this);
}

Scene::~Scene() {
    g_fakeScene.deletions.push_back(Snapshot());
    g_fake.calls.push_back("~Scene");
    g_fakeScene.destroyed++;
}

void Scene::SetPerspective(int width, int height) {
    char line[48];
    std::snprintf(line, sizeof line, "SetPerspective %d %d", width, height);
    g_fake.calls.push_back(line);
    g_fakeScene.perspectives.emplace_back(width, height);
}

void Scene::Render() {
    g_fake.calls.push_back("Render");
    g_fakeScene.renders++;
    if (g_fakeScene.onRender) g_fakeScene.onRender();
}
