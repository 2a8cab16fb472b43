#include "app/CVARNAApp.h"

int main(int argc, char** argv) {
    varna::CVARNAApp app;
    return app.Start(argc, argv);
}
