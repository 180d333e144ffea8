Config.MapConfig = Config.MapConfig or {}
Config.MapConfig[1007] = {
mapId = 1007,
bgName = "bg_canyon",
bgHeight = 16,
tileDataList = {
    502,503,913,914},
itemDataList = {
    {key=308,x=8,y=3,id=1301,type=13,dif=2,exData="308|309|310|311|408|411|508|509|510|511"},
    {key=611,x=11,y=6,id=1001,type=10,dif=3,exData=""},
    {key=705,x=5,y=7,id=1301,type=13,dif=2,exData="705|706|707|708|709|805|809|905|909|1005|1006|1007|1008|1009"},
    {key=1107,x=7,y=11,id=1001,type=10,dif=3,exData=""},
    {key=1303,x=3,y=13,id=201,type=2,dif=1,exData=""},
    {key=1310,x=10,y=13,id=201,type=2,dif=1,exData=""},
    {key=1314,x=14,y=13,id=101,type=1,dif=1,exData=""}
},
fossilList = {
    {key=806,x=6,y=8,id=10,rotate=0,effKeys={806,807,808,907},groupId=1},
    {key=409,x=9,y=4,id=11,rotate=0,effKeys={409,410},groupId=1},
    {key=202,x=2,y=2,id=12,rotate=0,effKeys={202,203,302},groupId=1},
    {key=602,x=2,y=6,id=9,rotate=0,effKeys={602,702},groupId=2},
    {key=113,x=13,y=1,id=3,rotate=0,effKeys={113},groupId=3}
},
bigBoomExList = {
    [611] = {510,511,512,610,612,710,711,712},
    [1107] = {1006,1007,1008,1106,1108,1206,1207,1208}
}
}
