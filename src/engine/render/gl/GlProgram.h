// A linked GLSL ES 3.00 program and its uniforms by name.
#pragma once
#include <GLES3/gl3.h>

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Math.h"

namespace engine {

class GlProgram {
 public:
  // Hands the sources to the GL to compile and link, without waiting: a
  // browser's GL does it in another process while the game goes on.
  static std::unique_ptr<GlProgram> Build(const std::string& name, const char* vertexSource,
                                          const char* fragmentSource);
  // Waits for the GL's compiling and linking if it has not finished; false,
  // and an error naming the program and the compiler's message, when a
  // stage does not compile or the program does not link. Asked before the
  // program is first used.
  bool Ready(std::string& error);
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  void Use() const { glUseProgram(_id); }
  // -1 for a uniform the program does not have (GL ignores it).
  GLint Uniform(const char* name);
  void Set(const char* name, int v) { glUniform1i(Uniform(name), v); }
  void Set(const char* name, float v) { glUniform1f(Uniform(name), v); }
  void Set(const char* name, const Vec2& v) { glUniform2f(Uniform(name), v.x, v.y); }
  void Set(const char* name, const Vec3& v) { glUniform3f(Uniform(name), v.x, v.y, v.z); }
  void Set(const char* name, const Vec4& v) { glUniform4f(Uniform(name), v.x, v.y, v.z, v.w); }
  void Set(const char* name, const glm::mat3& m);
  void Set(const char* name, const Mat4& m);

 private:
  GlProgram() = default;
  std::string _name;
  GLuint _id = 0;
  GLuint _vertex = 0, _fragment = 0;  // until Ready asked the GL about them
  bool _checked = false, _linked = false;
  std::string _failure;  // why it did not link
  std::unordered_map<std::string, GLint> _uniforms;
};

// Blends a stream of triangles, uploaded this frame, over what is drawn:
// the HUD and the particles both draw this way.
void DrawBlendedTriangles(GLuint vao, GLuint vbo, const void* vertices, size_t vertexSize, size_t count);
// The same without the draw, for a stream drawn in parts: it leaves the
// blending set and the vertex array bound.
void UploadBlendedTriangles(GLuint vao, GLuint vbo, const void* vertices, size_t vertexSize, size_t count);
// A renderbuffer of the format and size (with samples when there are any),
// attached to the bound framebuffer; its name, for the caller to delete.
GLuint AttachRenderbuffer(GLenum attachment, GLenum format, int samples, int width, int height);

}  // namespace engine
