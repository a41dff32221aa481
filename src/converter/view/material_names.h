#pragma once
// Names for the scene's unnamed materials, so that lists and the material file show something a
// user recognises: the name its base texture carries, else that texture's file name, else
// "Material" with a number.

#include <string>

namespace converter {

class CLoadedObjectSet;

// The name a texture file gives a material: the file name without its extension, what follows
// the first ">" (a name inside an archive), and a long path cut to its first folder, "..." and
// its last folder and file ("C:\...\wood\oak"). Empty for an empty name.
std::string MaterialNameFromTextureFile(const std::string& fileName);

// Names every material of the set's parts that has no name yet. Equal materials share one name;
// materials without a texture are numbered from 1 in the order their parts come.
void NameSceneMaterials(const CLoadedObjectSet& objects);

}  // namespace converter
