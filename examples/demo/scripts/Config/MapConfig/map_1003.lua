Config.MapConfig = Config.MapConfig or {}
Config.MapConfig[1003] = {
mapId = 1003,
bgName = "bg_sand",
bgHeight = 14,
tileDataList = {
    212,213,503,504,1013,1014,1201,1202},
itemDataList = {
    {key=301,x=1,y=3,id=1301,type=13,dif=2,exData="301|302|303|304|305"},
    {key=510,x=10,y=5,id=1301,type=13,dif=2,exData="510|511|512|513|613|710|713|810|811|812|813"},
    {key=605,x=5,y=6,id=102,type=1,dif=1,exData="a1"},
    {key=610,x=10,y=6,id=1001,type=10,dif=3,exData=""},
    {key=803,x=3,y=8,id=201,type=2,dif=1,exData=""},
    {key=1007,x=7,y=10,id=201,type=2,dif=1,exData=""},
    {key=1213,x=13,y=12,id=101,type=1,dif=1,exData=""}
},
fossilList = {
    {key=101,x=1,y=1,id=12,rotate=0,effKeys={101,102,201},groupId=1},
    {key=103,x=3,y=1,id=10,rotate=0,effKeys={103,104,105,204},groupId=1},
    {key=106,x=6,y=1,id=11,rotate=0,effKeys={106,107},groupId=1},
    {key=711,x=11,y=7,id=3,rotate=0,effKeys={711},groupId=2},
    {key=1208,x=8,y=12,id=3,rotate=0,effKeys={1208},groupId=2}
},
bigBoomExList = {
    [610] = {509,510,511,609,611,709,710,711}
}
}
