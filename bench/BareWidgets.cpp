// Yardsticks without the web engine: a bare Qt Widgets program.
//   bare-widgets app      makes the application object and ends (a short run)
//   bare-widgets window   shows an empty 1280×800 window until it is killed
#include <QApplication>
#include <QWidget>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "window") == 0) {
        QWidget window;
        window.resize(1280, 800);
        window.show();
        return app.exec();
    }
    return 0;
}
