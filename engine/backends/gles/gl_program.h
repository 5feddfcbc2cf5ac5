// A linked GLSL ES 3.00 program. A shader that does not compile or a program that does not link is
// one log line with the driver's info log, and an invalid program that the renderer skips: the
// things it would have drawn are not drawn, nothing crashes.
// Needs a current GL ES 3.0 context for Build and destruction. Attribute locations are fixed by
// `layout(location = N)` in the sources, so no lookup is needed for them.
#pragma once

#include <string>
#include <string_view>

namespace mower {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; false (logged, naming `name`) on failure. Replaces any earlier program.
    bool Build(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);
    bool valid() const { return id_ != 0; }
    unsigned id() const { return id_; }
    // -1 for a name the program lacks (the driver may drop unused uniforms; setting -1 is a no-op).
    int Uniform(const char* name) const;
    void Use() const;

private:
    void Release();
    unsigned id_ = 0;
    std::string name_;
};

}  // namespace mower
