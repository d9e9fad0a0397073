/*
 * Holds each spelling list as one constant comma-separated text, and turns a chosen list number,
 * counted from the front or from the back, into that list's text, or into null when the number
 * names no list.
 */
#include "scenes/WordLists.h"

// Keep one quoted text per entry: the media generator parses these lines.
const char* const wordLists[wordListCount] = {
    "bite,robe,cute,can,cane,pin,pine,whale,rob,cake",
    "cent,cactus,city,circus,cook,cell,cloud,cycle,crayon,cup",
    "gem,grapes,giraffe,green,giant,guppy,general,goat,gypsy,gate",
    "cage,bridge,stage,judge,page,fudge,huge,dodge,lodge,gate",
    "white,watch,whale,wood,wagon,wheel,wing,wheat,whip,wave",
    "kite,cup,kettle,cape,kitten,cone,kiss,clip,king,cone",
    "black,hawk,mask,elk,stick,truck,drink,sack,walk,duck",
    "sticks,fix,socks,box,backs,fox,checks,wax,six,locks",
    "branch,catch,starch,porch,watch,lunch,stitch,torch,hatch,notch",
    "sit,kiss,cup,glass,jam,jazz,pill,cliff,bib,fizz",
    "boil,boy,voice,joy,noise,toy,coin,join,employ,annoy",
    "dive,have,cave,stove,love,five,give,wave,glove,olive",
    "wet,we,hem,he,got,go,not,no,hit,hi",
    "ladder,lady,robber,robot,pillow,pilot,hello,halo,muddy,music",
    "sadder,big,bigger,red,redder,thin,thinner,hot,hotter,fatter",
    "fern,bird,shirt,church,early,turtle,pearl,worm,learn,world",
    "thief,receive,chief,ceiling,grief,receipt,field,eight,weigh,receiver",
    "baby,babies,ponies,kitty,puppy,puppies,fly,flies,penny,pennies",
    "glasses,box,boxes,branch,branches,churches,brush,brushes,stitch,stitches",
    "shelf,shelves,leaf,leaves,knife,knives,thief,thieves,loaf,loaves,wolf,wolves",
    "loaves,glasses,ponies,receipt,weigh,pilot,halo,muddy,learn,worm,bird,catch,kiss,boil,give,"
    "white,king,mask,robber,cycle,general,judge",
    "leaves,stitches,babies,receiver,eight,robot,music,dinner,early,world,shirt,watch,cliff,coin,"
    "love,whale,clip,hawk,ladder,circus,giant,bridge",
};

// Returns a pointer into the constant table, so the text lasts for the whole run and is never
// freed by the caller.
const char* wordListFor(int32_t chosenList) {
    // Negative choices count back from the end: with 22 lists, -1 becomes entry 21 and -2 becomes
    // entry 20.
    const int32_t entry = chosenList < 0 ? chosenList + wordListCount : chosenList;
    // Anything still out of range answers null instead of reading past the table: -23 maps to -1,
    // and 22 stays 22.
    if (entry < 0 || entry >= wordListCount)
        return nullptr;
    return wordLists[entry];
}
