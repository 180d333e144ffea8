Config.MapConfig = Config.MapConfig or {}
Config.MapConfig[1004] = {
mapId = 1004,
bgName = "bg_snow",
bgHeight = 15,
tileDataList = {
    201,202,510,511,1002,1003,1110,1111},
itemDataList = {
    {key=207,x=7,y=2,id=201,type=2,dif=1,exData=""},
    {key=213,x=13,y=2,id=101,type=1,dif=1,exData=""},
    {key=403,x=3,y=4,id=201,type=2,dif=1,exData=""},
    {key=704,x=4,y=7,id=102,type=1,dif=1,exData="a2"},
    {key=710,x=10,y=7,id=201,type=2,dif=1,exData=""},
    {key=806,x=6,y=8,id=201,type=2,dif=1,exData=""},
    {key=814,x=14,y=8,id=102,type=1,dif=1,exData="a1"},
    {key=1203,x=3,y=12,id=201,type=2,dif=1,exData=""},
    {key=1211,x=11,y=12,id=201,type=2,dif=1,exData=""}
},
fossilList = {
    {key=708,x=8,y=7,id=9,rotate=0,effKeys={708,808},groupId=1},
    {key=413,x=13,y=4,id=9,rotate=0,effKeys={413,513},groupId=1},
    {key=402,x=2,y=4,id=3,rotate=0,effKeys={402},groupId=2},
    {key=1313,x=13,y=13,id=3,rotate=0,effKeys={1313},groupId=2},
    {key=109,x=9,y=1,id=3,rotate=0,effKeys={109},groupId=2}
},
bigBoomExList = {
}
}
