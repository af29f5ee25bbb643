// What the current GL implementation offers beyond OpenGL 1.1, read from its own strings.
#pragma once

// True when the space-separated `list` names `name` as a whole word (so "GLX_EXT_swap_control"
// is not found in "GLX_EXT_swap_control_tear"). A null list names nothing.
bool HasExtension(const char* list, const char* name);

// True when a GL whose GL_VERSION string is `version` ("major.minor[.release][ vendor text]")
// and whose GL_EXTENSIONS string is `extensions` has the mirrored-repeat wrap mode: core from 1.4,
// else GL_ARB_texture_mirrored_repeat or GL_IBM_texture_mirrored_repeat. Either may be null.
bool OffersMirroredRepeat(const char* version, const char* extensions);
