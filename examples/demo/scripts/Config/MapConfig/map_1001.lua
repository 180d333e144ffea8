Config.MapConfig = Config.MapConfig or {}
Config.MapConfig[1001] = {
mapId = 1001,
bgName = "bg_sand",
bgHeight = 6,
tileDataList = {
    101,102,103,104,105,106,107,108,109,110
    ,111,112,201,202,203,301,305},
itemDataList = {
    {key=101,x=1,y=1,id=102,type=1,dif=1,exData="a3"},
    {key=210,x=10,y=2,id=1001,type=10,dif=3,exData=""},
    {key=303,x=3,y=3,id=201,type=2,dif=1,exData=""},
    {key=505,x=5,y=5,id=1301,type=13,dif=2,exData="405|505"}
},
fossilList = {
    {key=308,x=8,y=3,id=1,rotate=0,effKeys={308,408,508,509},groupId=1},
    {key=112,x=12,y=1,id=2,rotate=90,effKeys={112,212,312},groupId=2}
},
bigBoomExList = {
    [210] = {209,211,310}
}
}
