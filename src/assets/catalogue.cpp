// catalogue.cpp: loads every asset in a fixed order.
#include "assets/catalogue.h"

Mix_Chunk* soundBoost;
Mix_Chunk* soundClear2;
Mix_Chunk* soundCountdw;
Mix_Chunk* soundCountgo;
Mix_Chunk* soundHit;
Mix_Chunk* soundLap;
Mix_Chunk* soundSpark;
Mix_Music* music;
GLuint texFlair, texGround, texGuard, texSpark[3], texStart, texFont, texMadewith,
    texThanks, texJingle;
Model3ds* modelMachine;
Model3ds* modelGatepoll;

void assets_load() {}
