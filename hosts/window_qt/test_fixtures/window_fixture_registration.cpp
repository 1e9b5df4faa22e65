// The registration of the window tests' catalog: its display blocks.
#include "hosts/window_qt/test_fixtures/info_window_block.h"
#include "hosts/window_qt/test_fixtures/solid_display_blocks.h"
#include "kernel/objects/registrants.h"
#include "sdk/catalog_module.h"

namespace {

Qev::catalog_class_registrant g_catalog = Qev::catalog_class_registrant("window_fixture")
    .add_language(1033).name("Window fixture").description("Display blocks for the window tests").registrant();

Qev::author_registrant g_author = Qev::author_registrant("window_fixture_author")
    .add_language(1033).name("Window tests").description("Writes the window tests").registrant();

Qev::block_class_registrant g_solid = Qev::block_class_registrant("solid_display")
    .add_language(1033).name("Solid display").description("Shows a document of one colour").library("Tests").registrant()
    .authors().add("window_fixture_author").this_class_ref()
    .factory(&Qev::CreateClassInstance<window_fixture::CSolidDisplayBlock>);

Qev::block_class_registrant g_solidOpenGL = Qev::block_class_registrant("solid_opengl_display")
    .add_language(1033).name("Solid OpenGL display").description("Clears an OpenGL display to one colour")
    .library("Tests").registrant()
    .authors().add("window_fixture_author").this_class_ref()
    .factory(&Qev::CreateClassInstance<window_fixture::CSolidOpenGLDisplayBlock>);

// One bang display under two names, whose windows the key test tells apart.
Qev::block_class_registrant g_keyBangs = Qev::block_class_registrant("key_bang_display")
    .add_language(1033).name("Key bangs").description("Changes its colour with each bang of a key")
    .library("Tests").registrant()
    .authors().add("window_fixture_author").this_class_ref()
    .factory(&Qev::CreateClassInstance<window_fixture::CBangDisplayBlock>);

Qev::block_class_registrant g_systemKeyBangs = Qev::block_class_registrant("system_key_bang_display")
    .add_language(1033).name("System key bangs").description("Changes its colour with each bang of a system key")
    .library("Tests").registrant()
    .authors().add("window_fixture_author").this_class_ref()
    .factory(&Qev::CreateClassInstance<window_fixture::CBangDisplayBlock>);

// A block with an about window and a custom window of its own, sorted into a
// category of this catalog.
Qev::category_registrant g_stage = Qev::category_registrant("test_stage")
    .add_language(1033).name("Test stage").description("How far a test block has come").registrant()
    .add_item({"fixture", "Fixture", "Made for the tests"});

Qev::block_class_registrant g_infoWindow = Qev::block_class_registrant("info_window_block")
    .add_language(1033).name("Info window block").description("Describes itself in a window of its own")
    .details("Its about window is yellow, its custom window blue.").notes("Only the window tests use it.")
    .library("Tests").registrant()
    .authors().add("window_fixture_author").this_class_ref()
    .categories().add({"window_fixture", "test_stage", "fixture"}).this_class_ref()
    .factory(&Qev::CreateClassInstance<window_fixture::CInfoWindowBlock>);

}  // namespace
