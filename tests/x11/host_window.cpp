// A stand-in for the host program: opens a plain X11 window, prints its id,
// starts the given program with "{ID}" (upper-case hex) or "{id}" (lower-case
// hex) in its arguments replaced by that id, prints the program's process id,
// and ends with the program's exit status. SIGUSR1 destroys the window while
// the program runs.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set only by the SIGUSR1 handler and read by the wait loop; volatile sig_atomic_t so the
// handler's write is seen there.
volatile sig_atomic_t destruir = 0;

void AlDestruir(int) {
  destruir = 1;
}

// Bare hex digits without a prefix, e.g. id 0x1a00003 gives "1A00003" or "1a00003"; 16 bytes hold
// the eight digits of any 32-bit id plus the terminator.
std::string Hex(uint32_t id, bool mayusculas) {
  char texto[16];
  std::snprintf(texto, sizeof texto, mayusculas ? "%X" : "%x", id);
  return texto;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "uso: %s PROGRAMA [ARGUMENTO...]  ({ID}, {id}: la ventana)\n", argv[0]);
    return 2;
  }
  xcb_connection_t* conexion = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(conexion)) {
    std::fprintf(stderr, "host_window: no X display\n");
    return 3;
  }
  xcb_screen_t* pantalla = xcb_setup_roots_iterator(xcb_get_setup(conexion)).data;
  const xcb_window_t ventana = xcb_generate_id(conexion);
  // XCB takes the values in the ascending bit order of the mask: the background pixel first, then
  // the event mask.
  const uint32_t valores[] = {pantalla->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(conexion, XCB_COPY_FROM_PARENT, ventana, pantalla->root, 40, 40, 800, 480, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, pantalla->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, valores);
  const char titulo[] = "Anfitrion de prueba";
  // The length drops the terminating NUL of the title.
  xcb_change_property(conexion, XCB_PROP_MODE_REPLACE, ventana, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                      8, sizeof titulo - 1, titulo);
  xcb_map_window(conexion, ventana);
  xcb_flush(conexion);

  std::vector<std::string> argumentos;
  // Only an argument that is exactly "{ID}" or "{id}" is replaced, not one that merely contains
  // it.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "{ID}")
      a = Hex(ventana, true);
    if (a == "{id}")
      a = Hex(ventana, false);
    argumentos.push_back(a);
  }
  std::printf("ventana=0x%x\n", ventana);
  std::fflush(stdout);

  // Installed before the fork; after execv the child goes back to the default action for the
  // signal.
  signal(SIGUSR1, AlDestruir);
  const pid_t hijo = fork();
  if (hijo < 0) {
    std::perror("fork");
    return 3;
  }
  if (hijo == 0) {
    std::vector<char*> av;
    for (auto& a : argumentos)
      av.push_back(a.data());
    av.push_back(nullptr);
    // The first argument is both the path and argv[0], with no PATH search, so the program must be
    // given as a path; a failed exec exits with 127.
    execv(av[0], av.data());
    std::perror("execv");
    _exit(127);
  }
  std::printf("programa=%d\n", static_cast<int>(hijo));
  std::fflush(stdout);

  bool destruida = false;
  // Polls every 20 ms rather than blocking, so one loop can reap the child, act on the signal flag
  // and drain X events.
  for (;;) {
    int estado = 0;
    const pid_t r = waitpid(hijo, &estado, WNOHANG);
    if (r == hijo) {
      // A child killed by a signal reports 128 plus its number, e.g. SIGKILL (9) gives 137.
      const int codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
      std::printf("estado=%d\n", codigo);
      std::fflush(stdout);
      xcb_disconnect(conexion);
      return codigo;
    }
    // Zero means the child still runs; EINTR, as SIGUSR1 can cause, just goes round again.
    if (r < 0 && errno != EINTR) {
      std::perror("waitpid");
      return 3;
    }
    // The window is destroyed once; later signals change nothing.
    if (destruir && !destruida) {
      destruida = true;
      xcb_destroy_window(conexion, ventana);
      xcb_flush(conexion);
    }
    // Events are read only to be discarded, which keeps them from piling up in the connection.
    while (xcb_generic_event_t* evento = xcb_poll_for_event(conexion)) {
      std::free(evento);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
