// What SDL2's audio and event code calls in the page, which emscripten's own SDL2 port would add
// to every program that uses it: brought in through bf_sdl_page_needs, which the page's main calls.
mergeInto(LibraryManager.library, {
  bf_sdl_page_needs__deps: ["$autoResumeAudioContext", "$dynCall"],
  bf_sdl_page_needs: function () {},
});
