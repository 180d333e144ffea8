Config.MapConfig = Config.MapConfig or {}
Config.MapConfig[1001] = {
mapId = 1001,
bgName = "bg_sand",
bgHeight = 14,
tileDataList = {
    402,403,411,412,413,502,503,1011,1103,1111
    ,1112,1203,1204},
itemDataList = {
    {key=705,x=5,y=7,id=201,type=2,dif=1,exData=""},
    {key=712,x=12,y=7,id=102,type=1,dif=1,exData="a1"}
},
fossilList = {
    {key=905,x=5,y=9,id=3,rotate=0,effKeys={905},groupId=1},
    {key=713,x=13,y=7,id=3,rotate=0,effKeys={713},groupId=1},
    {key=204,x=4,y=2,id=9,rotate=0,effKeys={204,304},groupId=2}
},
bigBoomExList = {
}
}
