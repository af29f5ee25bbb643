#include "pictures/picture_catalogue.h"

// The images and their credits: resources/pictures (each file named <id>-<what>.jpg) and
// resources/PICTURES.md.
const PictureCatalogueEntry PictureCatalogue[kPictureCatalogueSize] = {
    {212, "Tiger, tiger, burning bright"},  // tiger
    {212, "Eyes in the long grass"},
    {213, "Robot RB-1 reporting"},         // robot-rb1
    {214, "Dragonfly on the wing"},        // dragonfly
    {215, "Keeper of the light"},          // lighthouse
    {216, "Two sails on a summer sea"},    // sailing
    {217, "Who watches at night?"},        // owl
    {218, "Three, two, one... lift off"},  // rocket
    {219, "Two wheels and an open road"},  // motorcycle
    {220, "Everything is relative"},       // einstein
    {221, "A fugue in four voices"},       // composer
    {222, "The eye sees all"},             // iris
    {231, "Your move"},                    // pawns
    {231, "Pawn to king four"},
    {232, "Time for tea"},               // teapot
    {233, "Here be pirates"},            // skull-and-bones
    {234, "Ladybird, fly away home"},    // ladybird
    {235, "Sunset over the mountains"},  // sunset
    {236, "Roll on the drums"},          // drums
    {237, "Lone wolf"},                  // wolf
    {238, "Swallowtail"},                // swallowtail
    {239, "Goldfish dreams"},            // goldfish
    {204, "Night falls in the East"},    // earth-dusk
    {204, "Someone left the lights on"},
    {205, "Asia from orbit"},            // earth-asia
    {206, "Our Moon"},                   // moon
    {207, "The red planet"},             // mars
    {208, "The ringed planet"},          // saturn
    {209, "The nebula of Eta Carinae"},  // eta-carinae
    {210, "The Cat's Eye Nebula"},       // cats-eye-nebula
    {211, "The Iris Nebula"},            // iris-nebula
    {223, "White horse"},                // horse
    {223, "Hold your horses"},
    {224, "Curiosity"},        // cat
    {228, "Jack-o'-lantern"},  // pumpkin
    {228, "Trick or treat"},
    {229, "Emperor penguin"},  // penguin
    {230, "Home computer"},    // computer
    {225, "The cameraman"},    // cameraman
    {225, "Smile for the camera"},
    {226, "Coffee break"},        // coffee
    {227, "Coins of Pompeii"},    // coins
    {240, "Red-eyed tree frog"},  // tree-frog
    {240, "Hop to it"},
    {241, "Wings of a butterfly"},   // butterfly
    {242, "Nebula NGC 281"},         // ngc-281
    {201, "Commander in orange"},    // astronaut
    {202, "Night launch"},           // night-launch
    {203, "The blue marble"},        // earth-africa
    {244, "A galaxy seen edge-on"},  // edge-on-galaxy
};
