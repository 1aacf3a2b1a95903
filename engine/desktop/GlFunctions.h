#pragma once
// OpenGL 3.3 core entry points, loaded once a context exists (SDL_GL_GetProcAddress).
// Calls read gl::Clear(...), gl::DrawElements(...) and so on; the pointers live in namespace
// vorn::gl so they never clash with the symbols libGL exports.
#include <GL/glcorearb.h>

#define VORN_GL_FUNCTIONS(X)                                                                   \
    X(PFNGLCLEARPROC, Clear, glClear)                                                          \
    X(PFNGLCLEARCOLORPROC, ClearColor, glClearColor)                                           \
    X(PFNGLCLEARDEPTHPROC, ClearDepth, glClearDepth)                                           \
    X(PFNGLVIEWPORTPROC, Viewport, glViewport)                                                 \
    X(PFNGLSCISSORPROC, Scissor, glScissor)                                                    \
    X(PFNGLENABLEPROC, Enable, glEnable)                                                       \
    X(PFNGLDISABLEPROC, Disable, glDisable)                                                    \
    X(PFNGLBLENDFUNCPROC, BlendFunc, glBlendFunc)                                              \
    X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, glBlendFuncSeparate)                      \
    X(PFNGLDEPTHMASKPROC, DepthMask, glDepthMask)                                              \
    X(PFNGLDEPTHFUNCPROC, DepthFunc, glDepthFunc)                                              \
    X(PFNGLCOLORMASKPROC, ColorMask, glColorMask)                                              \
    X(PFNGLCULLFACEPROC, CullFace, glCullFace)                                                 \
    X(PFNGLFRONTFACEPROC, FrontFace, glFrontFace)                                              \
    X(PFNGLPOLYGONOFFSETPROC, PolygonOffset, glPolygonOffset)                                  \
    X(PFNGLGETERRORPROC, GetError, glGetError)                                                 \
    X(PFNGLGETINTEGERVPROC, GetIntegerv, glGetIntegerv)                                        \
    X(PFNGLGETSTRINGPROC, GetString, glGetString)                                              \
    X(PFNGLFINISHPROC, Finish, glFinish)                                                       \
    X(PFNGLFLUSHPROC, Flush, glFlush)                                                          \
    X(PFNGLREADPIXELSPROC, ReadPixels, glReadPixels)                                           \
    X(PFNGLPIXELSTOREIPROC, PixelStorei, glPixelStorei)                                        \
    X(PFNGLGENTEXTURESPROC, GenTextures, glGenTextures)                                        \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures, glDeleteTextures)                               \
    X(PFNGLBINDTEXTUREPROC, BindTexture, glBindTexture)                                        \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture, glActiveTexture)                                  \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D, glTexImage2D)                                           \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D, glTexSubImage2D)                                  \
    X(PFNGLCOPYTEXSUBIMAGE2DPROC, CopyTexSubImage2D, glCopyTexSubImage2D)                      \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri, glTexParameteri)                                  \
    X(PFNGLTEXPARAMETERFVPROC, TexParameterfv, glTexParameterfv)                               \
    X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap, glGenerateMipmap)                               \
    X(PFNGLGENBUFFERSPROC, GenBuffers, glGenBuffers)                                           \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, glDeleteBuffers)                                  \
    X(PFNGLBINDBUFFERPROC, BindBuffer, glBindBuffer)                                           \
    X(PFNGLBUFFERDATAPROC, BufferData, glBufferData)                                           \
    X(PFNGLBUFFERSUBDATAPROC, BufferSubData, glBufferSubData)                                  \
    X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, glGenVertexArrays)                            \
    X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, glDeleteVertexArrays)                   \
    X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, glBindVertexArray)                            \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, glVertexAttribPointer)                \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, glEnableVertexAttribArray)    \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray, glDisableVertexAttribArray) \
    X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f, glVertexAttrib4f)                               \
    X(PFNGLDRAWELEMENTSPROC, DrawElements, glDrawElements)                                     \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced, glDrawElementsInstanced)          \
    X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor, glVertexAttribDivisor)                \
    X(PFNGLDRAWARRAYSPROC, DrawArrays, glDrawArrays)                                           \
    X(PFNGLCREATESHADERPROC, CreateShader, glCreateShader)                                     \
    X(PFNGLDELETESHADERPROC, DeleteShader, glDeleteShader)                                     \
    X(PFNGLSHADERSOURCEPROC, ShaderSource, glShaderSource)                                     \
    X(PFNGLCOMPILESHADERPROC, CompileShader, glCompileShader)                                  \
    X(PFNGLGETSHADERIVPROC, GetShaderiv, glGetShaderiv)                                        \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, glGetShaderInfoLog)                         \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram, glCreateProgram)                                  \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram, glDeleteProgram)                                  \
    X(PFNGLATTACHSHADERPROC, AttachShader, glAttachShader)                                     \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation, glBindAttribLocation)                   \
    X(PFNGLLINKPROGRAMPROC, LinkProgram, glLinkProgram)                                        \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv, glGetProgramiv)                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, glGetProgramInfoLog)                      \
    X(PFNGLUSEPROGRAMPROC, UseProgram, glUseProgram)                                           \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, glGetUniformLocation)                   \
    X(PFNGLGETACTIVEUNIFORMPROC, GetActiveUniform, glGetActiveUniform)                         \
    X(PFNGLUNIFORM1IPROC, Uniform1i, glUniform1i)                                              \
    X(PFNGLUNIFORM1FPROC, Uniform1f, glUniform1f)                                              \
    X(PFNGLUNIFORM2FPROC, Uniform2f, glUniform2f)                                              \
    X(PFNGLUNIFORM3FPROC, Uniform3f, glUniform3f)                                              \
    X(PFNGLUNIFORM4FPROC, Uniform4f, glUniform4f)                                              \
    X(PFNGLUNIFORM1FVPROC, Uniform1fv, glUniform1fv)                                           \
    X(PFNGLUNIFORM3FVPROC, Uniform3fv, glUniform3fv)                                           \
    X(PFNGLUNIFORM4FVPROC, Uniform4fv, glUniform4fv)                                           \
    X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv, glUniformMatrix3fv)                         \
    X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, glUniformMatrix4fv)                         \
    X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, glGenFramebuffers)                            \
    X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, glDeleteFramebuffers)                   \
    X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, glBindFramebuffer)                            \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, glFramebufferTexture2D)             \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer, glFramebufferRenderbuffer)    \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, glCheckFramebufferStatus)       \
    X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers, glGenRenderbuffers)                         \
    X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers, glDeleteRenderbuffers)                \
    X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer, glBindRenderbuffer)                         \
    X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage, glRenderbufferStorage)                \
    X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer, glBlitFramebuffer)                            \
    X(PFNGLDRAWBUFFERPROC, DrawBuffer, glDrawBuffer)                                           \
    X(PFNGLREADBUFFERPROC, ReadBuffer, glReadBuffer)                                           \
    X(PFNGLGENQUERIESPROC, GenQueries, glGenQueries)                                           \
    X(PFNGLDELETEQUERIESPROC, DeleteQueries, glDeleteQueries)                                  \
    X(PFNGLBEGINQUERYPROC, BeginQuery, glBeginQuery)                                           \
    X(PFNGLENDQUERYPROC, EndQuery, glEndQuery)                                                 \
    X(PFNGLGETQUERYOBJECTUIVPROC, GetQueryObjectuiv, glGetQueryObjectuiv)

namespace vorn::gl {

// Turns a row into an extern declaration, so that files including this header share the one
// pointer defined in the source file. Without extern each of them would define its own, and
// linking would fail on the duplicates. The symbol argument is not used here but has to be
// accepted, as rows pass three arguments.
#define VORN_GL_DECLARE(type, name, symbol) extern type name;
// No semicolon is needed after the expansion, since each row's declaration brings its own. The
// helper macro is undefined straight afterwards to keep it out of including files, while
// VORN_GL_FUNCTIONS has to stay defined for the source file to expand again.
VORN_GL_FUNCTIONS(VORN_GL_DECLARE)
#undef VORN_GL_DECLARE

// Resolves every entry point through the current context; false (and a logged error naming the
// first missing one) when the driver lacks any of them.
bool Load(void* (*getProcAddress)(const char*));

}  // namespace vorn::gl
