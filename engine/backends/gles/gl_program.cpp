// Shader compile and link with the info log in the log line.
#include "engine/backends/gles/gl_program.h"

#include <GLES3/gl3.h>

#include <vector>

#include "platform/log.h"

namespace mower {

namespace {

// Turns GLSL source into a linked program and owns the resulting GL name. Build compiles the
// vertex stage, then the fragment stage, and links them. id_ is set only after the link succeeds,
// so a nonzero id means a linked program. A failure at any stage leaves id_ at 0, and the driver's
// text reaches the log through InfoLog.
std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The length counts the closing null, so 1 also means an empty log.
    if (length <= 1) return "(the driver gave no log)";
    std::vector<char> text(std::size_t(length) + 1, '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    std::string s(text.data());
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

GLuint Compile(GLenum kind, std::string_view source, const std::string& name) {
    GLuint shader = glCreateShader(kind);
    if (!shader) {
        Log::Error("shader " + name + ": the driver could not make a shader object");
        return 0;
    }
    const char* text = source.data();
    // A string_view need not end in a null, so GL is given the length.
    const GLint length = GLint(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        Log::Error("shader " + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " does not compile; nothing of its kind is drawn: " + InfoLog(shader, false));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    Release();
}

void GlProgram::Release() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
}

bool GlProgram::Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource) {
    // The old program goes first, so after a failed rebuild valid() is false and the earlier
    // program is not drawn with.
    Release();
    name_ = name;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name_);
    // The fragment stage is skipped when the vertex stage failed, so one failed Build gives one
    // log line.
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragmentSource, name_) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Flagged for deletion now; they go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        Log::Error("shader " + name_ +
                   " does not link; nothing of its kind is drawn: " + InfoLog(program, true));
        glDeleteProgram(program);
        return false;
    }
    id_ = program;
    return true;
}

int GlProgram::Uniform(const char* name) const {
    // Asking GL about program 0 would raise a GL error, so that case answers -1 here.
    return id_ ? glGetUniformLocation(id_, name) : -1;
}

void GlProgram::Use() const {
    glUseProgram(id_);
}

}  // namespace mower
